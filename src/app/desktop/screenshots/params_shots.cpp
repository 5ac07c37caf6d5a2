// The parameter editor with its rows of coloured tabs, the state table and the process table,
// on the example site (the program is started from the source folder).
#include <QLineEdit>
#include <cstdio>

#include "model/catalogue_index.h"
#include "screenshots/shots.h"
#include "ui/bkpagecontrol.h"
#include "ui/dataform.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/params.h"

namespace tesmo {

namespace {

// Names the example site's parameter and driver files, as a user would type them. Without
// them the windows show zeros, which is still worth a picture.
void NameExampleSite(DesktopApp& app) {
    TMainForm& main = *app.MainForm;
    try {
        main.ParamBox->setText(QStringLiteral("examples/newyork.par"));
        main.ChooseParamFile(main.ParamBox);
        main.DriverBox->setText(QStringLiteral("examples/newyork.drr"));
        main.ChooseDriver(main.DriverBox);
    } catch (...) {
        std::fprintf(stderr, "screenshots: example site: %s\n",
                     ExceptionText(std::current_exception()).c_str());
    }
}

// The editor, shown without blocking so that the picture can be taken, on the page of the
// foliage phenology, which has the most parameters.
TFmParameter& ParameterEditor(DesktopApp& app) {
    NameExampleSite(app);
    TFmParameter& editor = *app.FmParameter;
    for (int k = 0; k < editor.PageControl->PageCount(); ++k) {
        if (editor.ProcessOfPage(k) == pr::Pf) editor.PageControl->SetActivePageIndex(k);
    }
    editor.show();
    return editor;
}

}  // namespace

void AddParameterShots(std::vector<Shot>& shots) {
    shots.push_back(
        {"TFmParameter", [](DesktopApp& app) -> QWidget* { return &ParameterEditor(app); }});
    shots.push_back({"TDataForm-States", [](DesktopApp& app) -> QWidget* {
                         NameExampleSite(app);
                         // A few marks, as a special run would use them.
                         statearray& stat = app.session().stat;
                         stat[st::Laieos].HoldConstant = true;
                         for (int i : {st::Cl, st::Nl, st::Nnh4, st::Nno3})
                             stat[i].Reset = true;
                         app.DataForm->FillStates();
                         app.DataForm->show();  // not modal here
                         return app.DataForm.get();
                     }});
    shots.push_back({"TDataForm-Processes", [](DesktopApp& app) -> QWidget* {
                         app.DataForm->ShowProcess(&ParameterEditor(app));
                         return app.DataForm.get();
                     }});
}

}  // namespace tesmo
