/*
 * Builds the main window's widgets and menus, wires each menu item and button to a TMainForm
 * handler, and keeps the enabled items in step with the session flags. The constructor calls
 * BuildControls, BuildMenu and ConnectHandlers in that order, because ConnectHandlers uses the
 * pointers the two builders fill in. ConnectWindows runs later, once the app's other windows
 * exist. Handlers change RunReady and OutputCurrent on the session and then call UpdateMainForm,
 * which works out the file boxes, the Run button and the output items again from those flags.
 * Triggered handlers run inside Handle, so an exception that leaves one is passed to the app's
 * message service.
 */
#include "ui/mainform.h"
#include "ui/placement.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/aboutbox.h"
#include "ui/dataform.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/exitwatch.h"
#include "ui/gradientbackground.h"
#include "ui/importweatheraction.h"
#include "ui/localenumbers.h"
#include "ui/options.h"
#include "ui/params.h"
#include "ui/sensitivityaction.h"
#include "ui/steadystateaction.h"
#include "ui/userguide.h"

namespace tesmo {

namespace {

// Makes a fixed-width time field that takes at most `digits` decimal digits. The max length and
// the validator use the same count: with 5 the pattern is \d{0,5}, so "12345" is accepted and a
// sixth digit, a sign or a decimal point is refused. The validator is parented to the field, so it
// is deleted with it.
QLineEdit* DigitsField(const QString& name, int digits, const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setMaxLength(digits);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), field));
    field->setFixedWidth(97);
    return field;
}

// The & in `text` becomes a mnemonic that moves focus to `buddy`, so Alt+P, for example, jumps to
// the parameter box.
QLabel* BuddyLabel(const QString& name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

// Adds the action to the end of `menu`, so the order of calls decides the order of the items.
QAction* MenuItem(QMenu* menu, const QString& name, const QString& text) {
    auto* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

// A batch title turns the interactive behaviour off.
bool IsInteractiveTitle(const QString& title) {
    // toLower makes the test case-insensitive, so "ModelBatch" and "MONTECARLO" also count as
    // batch titles. Every other name is interactive.
    const QString t = title.toLower();
    return t != QLatin1String("modelbatch") && t != QLatin1String("sensitivity") &&
           t != QLatin1String("montecarlo");
}

// Tooltips for menu items whose window does not exist. ConnectWindows sets them.
const char* const kNotAvailableParameters = "The parameter editor is not available yet.";
const char* const kNotAvailableStates = "The state-variable table is not available yet.";
const char* const kNotAvailableDrivers = "The driver editor is not available yet.";
const char* const kNotAvailableDisplay = "The output display is not available yet.";
const char* const kNotAvailableReload = "The reload dialog is not available yet.";
const char* const kAutoChartHint = "Check this to automatically show the chart after a run";

}  // namespace

TMainForm::TMainForm(DesktopApp& app) : app_(app), m_(app.session()) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Child widgets inherit this font, so every label, field and button is drawn in bold.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    // The order matters: ConnectHandlers connects to the actions and widgets these two calls
    // create, and before them those members are still nullptr.
    BuildControls();
    BuildMenu();
    ConnectHandlers();
    // Gives the session two callbacks that refresh this window. Both capture this.
    m_.SetMainWindowViews([this] { UpdateMainForm(); }, [this] { ShowOptionMarks(); });

    // FormCreate.
    initialDir_ = QDir::currentPath().toStdString();
    DesktopSession& m = app_.session();
    // The fields still hold their initial texts "1" and "2", so the session starts with those
    // times, and CalcTime equals StartTime.
    m.StartTime = TextToFloat(MEStartTime->text());
    m.StopTime = TextToFloat(MEStopTime->text());
    m.CalcTime = m.StartTime;
    setWindowTitle(QString::fromStdString(m.ModelDef.ModelName));
    // Taken from the application name and not from the model, so the same model build can run as a
    // batch.
    m_.Interactive = IsInteractiveTitle(QCoreApplication::applicationName());

    // Fixes the window at its layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildControls() {
    // The gradient background is the central widget and the parent of every control, and its
    // vertical layout holds all of them.
    DummyChart = new GradientBackground(this);
    DummyChart->setObjectName(QStringLiteral("DummyChart"));
    DummyChart->setMinimumSize(362, 224);
    setCentralWidget(DummyChart);

    ParamBox = new QLineEdit(DummyChart);
    ParamBox->setObjectName(QStringLiteral("ParamBox"));
    DriverBox = new QLineEdit(DummyChart);
    DriverBox->setObjectName(QStringLiteral("DriverBox"));
    OutputBox = new QLineEdit(DummyChart);
    OutputBox->setObjectName(QStringLiteral("OutputBox"));
    for (QLineEdit* box : {ParamBox, DriverBox, OutputBox})
        box->setMinimumWidth(247);
    ParamLabel = BuddyLabel(QStringLiteral("ParamLabel"), QStringLiteral("&Parameter File"),
                            ParamBox, DummyChart);
    DriverLabel = BuddyLabel(QStringLiteral("DriverLabel"), QStringLiteral("&Driver File"),
                             DriverBox, DummyChart);
    OutputLabel = BuddyLabel(QStringLiteral("OutputLabel"), QStringLiteral("O&utput File"),
                             OutputBox, DummyChart);

    // The start time takes up to 5 digits and the stop time up to 7.
    MEStartTime = DigitsField(QStringLiteral("MEStartTime"), 5, QStringLiteral("1"), DummyChart);
    MEStopTime = DigitsField(QStringLiteral("MEStopTime"), 7, QStringLiteral("2"), DummyChart);
    // Shows the present time only. It is disabled and takes no focus, and its base is painted in
    // the window colour so it looks inactive.
    PresentBox = new QLineEdit(QStringLiteral("0"), DummyChart);
    PresentBox->setObjectName(QStringLiteral("PresentBox"));
    PresentBox->setFixedWidth(97);
    PresentBox->setEnabled(false);
    PresentBox->setFocusPolicy(Qt::NoFocus);
    QPalette inactive = PresentBox->palette();
    inactive.setColor(QPalette::Base, inactive.color(QPalette::Inactive, QPalette::Window));
    PresentBox->setPalette(inactive);
    StartLabel = BuddyLabel(QStringLiteral("StartLabel"), QStringLiteral("&Start Time"),
                            MEStartTime, DummyChart);
    StopLabel = BuddyLabel(QStringLiteral("StopLabel"), QStringLiteral("S&top Time"), MEStopTime,
                           DummyChart);
    PresentLabel = new QLabel(QStringLiteral("Present Time"), DummyChart);
    PresentLabel->setObjectName(QStringLiteral("PresentLabel"));

    BtnRun = new QPushButton(QStringLiteral("&Run"), DummyChart);
    BtnRun->setObjectName(QStringLiteral("BtnRun"));
    // Starts disabled. UpdateMainForm enables it once all three file names are set and StopTime is
    // greater than StartTime.
    BtnRun->setEnabled(false);
    BtnReload = new QPushButton(QStringLiteral("Re&load"), DummyChart);
    BtnReload->setObjectName(QStringLiteral("BtnReload"));

    auto* files = new QGridLayout;
    files->setHorizontalSpacing(8);
    files->setVerticalSpacing(6);
    files->addWidget(ParamLabel, 0, 0, Qt::AlignRight);
    files->addWidget(ParamBox, 0, 1);
    files->addWidget(DriverLabel, 1, 0, Qt::AlignRight);
    files->addWidget(DriverBox, 1, 1);
    files->addWidget(OutputLabel, 2, 0, Qt::AlignRight);
    files->addWidget(OutputBox, 2, 1);

    auto* times = new QHBoxLayout;
    times->setSpacing(20);
    // Each pair becomes one column with the label centred above its field, and the three columns
    // sit side by side.
    const std::pair<QLabel*, QLineEdit*> columns[] = {
        {StartLabel, MEStartTime}, {StopLabel, MEStopTime}, {PresentLabel, PresentBox}};
    for (const auto& [label, field] : columns) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(label, 0, Qt::AlignHCenter);
        column->addWidget(field, 0, Qt::AlignHCenter);
        times->addLayout(column);
    }

    auto* buttons = new QHBoxLayout;
    // Stretches of 1, 2 and 1 split the free width so the gap between Run and Reload is twice each
    // outer gap.
    buttons->addStretch(1);
    buttons->addWidget(BtnRun);
    buttons->addStretch(2);
    buttons->addWidget(BtnReload);
    buttons->addStretch(1);

    // Giving DummyChart as parent installs this layout on it. The nested layouts added below are
    // reparented under it.
    auto* all = new QVBoxLayout(DummyChart);
    all->setContentsMargins(8, 12, 12, 16);
    all->addLayout(files);
    all->addSpacing(14);
    all->addLayout(times);
    all->addStretch(1);
    all->addLayout(buttons);

    // Lets a left click on a file label open that file's dialog. eventFilter handles the click.
    for (QLabel* label : {ParamLabel, DriverLabel, OutputLabel})
        label->installEventFilter(this);
}

void TMainForm::BuildMenu() {
    MIFiles = menuBar()->addMenu(QStringLiteral("&Files"));
    MIParamFile = MIFiles->addMenu(QStringLiteral("&Parameter File"));
    MIOpenParam = MenuItem(MIParamFile, QStringLiteral("MIOpenParam"), QStringLiteral("&Open..."));
    MISaveParam = MenuItem(MIParamFile, QStringLiteral("MISaveParam"), QStringLiteral("&Save..."));
    MISaveParam->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // UpdateMainForm enables Save once the session has a parameter file name.
    MISaveParam->setEnabled(false);
    MISaveAsParam =
        MenuItem(MIParamFile, QStringLiteral("MISaveAsParam"), QStringLiteral("Save &As"));
    MIDriverFile = MIFiles->addMenu(QStringLiteral("&Driver File"));
    MIOpenDriver =
        MenuItem(MIDriverFile, QStringLiteral("MIOpenDriver"), QStringLiteral("&Open..."));
    MIEditDriver =
        MenuItem(MIDriverFile, QStringLiteral("MIEditDriver"), QStringLiteral("&Edit..."));
    // Not kept in a field; this form never refers to the object again.
    new ImportWeatherAction(app_, MIFiles);
    MIOutputFile =
        MenuItem(MIFiles, QStringLiteral("MIOutputFile"), QStringLiteral("&Output File..."));
    MIFiles->addSeparator();
    MIExit = MenuItem(MIFiles, QStringLiteral("MIExit"), QStringLiteral("E&xit"));

    MIEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    MIParameters =
        MenuItem(MIEdit, QStringLiteral("MIParameters"), QStringLiteral("&Parameters..."));
    MIStateVariables =
        MenuItem(MIEdit, QStringLiteral("MIStateVariables"), QStringLiteral("&State Variables..."));
    MIDrivers = MenuItem(MIEdit, QStringLiteral("MIDrivers"), QStringLiteral("&Drivers..."));

    // "At Time..." sets the time at which the parameter editor calculates the processes;
    // "Steady State..." opens the spin-up window.
    MICalculate = menuBar()->addMenu(QStringLiteral("&Calculate"));
    MIAtTime = MenuItem(MICalculate, QStringLiteral("MIAtTime"), QStringLiteral("&At Time..."));
    MISteadyState =
        MenuItem(MICalculate, QStringLiteral("MISteadyState"), QStringLiteral("&Steady State..."));
    // ConnectHandlers connects none of this form's handlers to MISteadyState.
    new SteadyStateAction(app_, MISteadyState);

    MIOptions = menuBar()->addMenu(QStringLiteral("O&ptions"));
    MITimeSteps = MenuItem(MIOptions, QStringLiteral("MITimeSteps"), QStringLiteral("&Time Steps"));
    MINormalRun = MenuItem(MIOptions, QStringLiteral("MINormalRun"), QStringLiteral("&Normal Run"));
    MISpecialRun =
        MenuItem(MIOptions, QStringLiteral("MISpecialRun"), QStringLiteral("&Special Run ..."));
    MIOutputOptions = MenuItem(MIOptions, QStringLiteral("MIOutputOptions"),
                               QStringLiteral("&Output Options ..."));
    // For Time Steps and Output Options, the check mark shows a setting that differs from the
    // default. ShowOptionMarks sets those marks from the session, so a click alone does not decide
    // them.
    for (QAction* a : {MITimeSteps, MINormalRun, MISpecialRun, MIOutputOptions})
        a->setCheckable(true);
    // Exclusive, so checking Normal Run unchecks Special Run and the other way round. Normal Run
    // is the starting choice.
    RunKindGroup = new QActionGroup(this);
    RunKindGroup->addAction(MINormalRun);
    RunKindGroup->addAction(MISpecialRun);
    RunKindGroup->setExclusive(true);
    MINormalRun->setChecked(true);

    MIOutput = menuBar()->addMenu(QStringLiteral("&Output"));
    MIChart = MenuItem(MIOutput, QStringLiteral("MIChart"), QStringLiteral("C&hart"));
    MITable = MenuItem(MIOutput, QStringLiteral("MITable"), QStringLiteral("Ta&ble"));
    // UpdateMainForm enables these once the output is current and the display window exists.
    MIChart->setEnabled(false);
    MITable->setEnabled(false);
    MIViewOutFile =
        MenuItem(MIOutput, QStringLiteral("MIViewOutFile"), QStringLiteral("From &File..."));
    MIOutput->addSeparator();
    MIAutoChart = MenuItem(MIOutput, QStringLiteral("MIAutoChart"), QStringLiteral("&AutoChart"));
    MIAutoChart->setCheckable(true);
    MIAutoChart->setStatusTip(QString::fromLatin1(kAutoChartHint));
    MIAutoChart->setToolTip(QString::fromLatin1(kAutoChartHint));

    MIHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    MIUserGuide = MenuItem(MIHelp, QStringLiteral("MIUserGuide"), QStringLiteral("&User Guide"));
    // The platform's standard help key, such as F1, opens the guide.
    MIUserGuide->setShortcut(QKeySequence::HelpContents);
    MIAbout = MenuItem(MIHelp, QStringLiteral("MIAbout"), QStringLiteral("&About"));

    // After "Steady State...", at the end of the Calculate menu.
    new SensitivityAction(app_, MICalculate);

    // Without this, menus do not show item tooltips, and the not-available hints set in
    // ConnectWindows would stay hidden.
    for (QMenu* menu :
         {MIFiles, MIParamFile, MIDriverFile, MIEdit, MICalculate, MIOptions, MIOutput, MIHelp})
        menu->setToolTipsVisible(true);
}

void TMainForm::Handle(const std::function<void()>& handler) {
    Guarded(app_.Messages(), handler);
}

void TMainForm::ConnectHandlers() {
    // `on` connects an item to a handler with no arguments. `withSender` passes the item itself,
    // so one handler can serve several items; DisplayOutput, for example, compares it with
    // MITable.
    auto on = [this](QAction* action, void (TMainForm::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Handle([&] { (this->*handler)(); }); });
    };
    auto withSender = [this](QAction* action, void (TMainForm::*handler)(QObject*)) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { Handle([&] { (this->*handler)(action); }); });
    };
    withSender(MIOpenParam, &TMainForm::ChooseParamFile);
    on(MISaveParam, &TMainForm::MISaveParamClick);
    on(MISaveAsParam, &TMainForm::MISaveAsParamClick);
    withSender(MIOpenDriver, &TMainForm::ChooseDriver);
    // The Edit item of the Driver File menu and Edit > Drivers both open the same driver editor.
    on(MIEditDriver, &TMainForm::MIDriversClick);
    withSender(MIOutputFile, &TMainForm::ChooseOutputFile);
    on(MIExit, &TMainForm::MIExitClick);
    on(MIParameters, &TMainForm::MIParametersClick);
    on(MIStateVariables, &TMainForm::MIStateVariablesClick);
    on(MIDrivers, &TMainForm::MIDriversClick);
    on(MIAtTime, &TMainForm::MIAtTimeClick);
    // These three share OptionsClick, which chooses the dialog page from the item that fired.
    for (QAction* item : {MITimeSteps, MISpecialRun, MIOutputOptions}) {
        connect(item, &QAction::triggered, this,
                [this, item] { Handle([&] { OptionsClick(item); }); });
    }
    on(MINormalRun, &TMainForm::MINormalRunClick);
    withSender(MIChart, &TMainForm::DisplayOutput);
    withSender(MITable, &TMainForm::DisplayOutput);
    on(MIViewOutFile, &TMainForm::MIViewOutFileClick);
    on(MIAutoChart, &TMainForm::MIAutoChartClick);
    on(MIAbout, &TMainForm::MIAboutClick);
    on(MIUserGuide, &TMainForm::MIUserGuideClick);
    connect(BtnRun, &QPushButton::clicked, this, [this] { Handle([&] { BtnRunClick(); }); });
    connect(BtnReload, &QPushButton::clicked, this, [this] { Handle([&] { BtnReloadClick(); }); });

    IMessageService& messages = app_.Messages();
    // Passing the box as the sender makes each chooser take the typed name rather than open a file
    // dialog.
    ExitWatch::Attach(ParamBox, messages, [this] { ChooseParamFile(ParamBox); });
    ExitWatch::Attach(DriverBox, messages, [this] { ChooseDriver(DriverBox); });
    ExitWatch::Attach(OutputBox, messages, [this] { ChooseOutputFile(OutputBox); });
    ExitWatch::Attach(MEStartTime, messages, [this] { MEStartTimeExit(); });
    ExitWatch::Attach(MEStopTime, messages, [this] { MEStopTimeExit(); });
}

// The one place where each window that is built later connects to its menu items.
void TMainForm::ConnectWindows() {
    // Enables an item only when its window exists, and adds the hint only when it does not.
    auto offer = [](QAction* item, bool available, const char* missing) {
        item->setEnabled(available);
        if (!available) item->setToolTip(QString::fromLatin1(missing));
    };
    offer(MIParameters, app_.FmParameter != nullptr, kNotAvailableParameters);
    offer(MIStateVariables, app_.DataForm != nullptr, kNotAvailableStates);
    offer(MIDrivers, app_.FmNote != nullptr, kNotAvailableDrivers);
    offer(MIEditDriver, app_.FmNote != nullptr, kNotAvailableDrivers);
    // Chart and Table only get the hint here. Their enabled state stays with UpdateMainForm, which
    // also needs current output.
    const bool display = app_.FmDisplayData != nullptr;
    offer(MIViewOutFile, display, kNotAvailableDisplay);
    offer(MIAutoChart, display, kNotAvailableDisplay);
    if (!display) {
        MIChart->setToolTip(QString::fromLatin1(kNotAvailableDisplay));
        MITable->setToolTip(QString::fromLatin1(kNotAvailableDisplay));
    }
    // Reload stays enabled without its dialog. BtnReloadClick then returns quietly after its
    // file-name check.
    if (!app_.DlgReload) BtnReload->setToolTip(QString::fromLatin1(kNotAvailableReload));
    UpdateMainForm();
}

void TMainForm::UpdateMainForm() {
    DesktopSession& m = m_;
    // The names are copied into the boxes only while the run is not ready. The parameter box
    // always takes the session name, but the driver and output boxes keep their text when the
    // session name is empty.
    if (!m_.RunReady) {
        ParamBox->setText(QString::fromStdString(m_.ParamFileName));
        if (!m_.ParamFileName.empty()) MISaveParam->setEnabled(true);
        if (!m_.DriverFileName.empty())
            DriverBox->setText(QString::fromStdString(m_.DriverFileName));
        if (!m_.OutFileName.empty()) OutputBox->setText(QString::fromStdString(m_.OutFileName));
        // For example, with the default times 1 and 2 and three named files, the run becomes
        // ready. A start time of 5 with stop time 2 keeps it not ready.
        if (!ParamBox->text().isEmpty() && !DriverBox->text().isEmpty() &&
            !OutputBox->text().isEmpty() && m.StopTime > m.StartTime) {
            m_.RunReady = true;
            BtnRun->setEnabled(true);
        }
    }
    // The output views need the display window as well as a current output file.
    const bool views = m_.OutputCurrent && app_.FmDisplayData != nullptr;
    MIChart->setEnabled(views);
    MITable->setEnabled(views);
    // Every run and calculation reads its drivers from the first row, so nothing of the
    // driver reading needs resetting here.
    if (!m_.OutputCurrent) PresentBox->setText(QStringLiteral("0"));
    if (focusWidget() == ParamBox) DummyChart->setFocus();
    // Mirrors the session's run kind. The exclusive group unchecks the other item.
    if (m.RunOptions.NormalRun) {
        MINormalRun->setChecked(true);
    } else {
        MISpecialRun->setChecked(true);
    }
    ShowOptionMarks();
}

void TMainForm::ShowOptionMarks() {
    MITimeSteps->setChecked(m_.TimeStepsChanged);
    MIOutputOptions->setChecked(m_.OutputOptionsChanged);
}

void TMainForm::MEStartTimeExit() {
    // isModified is set by typing and cleared below, so leaving the field again without new typing
    // does nothing. An empty field keeps the previous StartTime.
    if (MEStartTime->text().isEmpty() || !MEStartTime->isModified()) return;
    app_.session().StartTime = TextToFloat(MEStartTime->text());
    MEStartTime->setModified(false);
    m_.RunReady = false;
    m_.OutputCurrent = false;
    // Readiness is checked again against the new time.
    UpdateMainForm();
}

void TMainForm::MEStopTimeExit() {
    if (MEStopTime->text().isEmpty() || !MEStopTime->isModified()) return;
    app_.session().StopTime = TextToFloat(MEStopTime->text());
    MEStopTime->setModified(false);
    m_.RunReady = false;
    m_.OutputCurrent = false;
    UpdateMainForm();
}

void TMainForm::MIParametersClick() {
    if (!app_.FmParameter) return;
    // Only an accepted dialog makes the output stale. RunReady is kept, since the files and times
    // are unchanged.
    if (app_.FmParameter->exec() == QDialog::Accepted) {
        m_.OutputCurrent = false;
        UpdateMainForm();
    }
}

void TMainForm::MIStateVariablesClick() {
    if (!app_.DataForm) return;
    // No flag changes here; the refresh only picks up whatever the state table changed in the
    // session.
    app_.DataForm->ShowStates();
    UpdateMainForm();
}

void TMainForm::MIDriversClick() {
    if (!app_.FmNote) return;
    // Accepted driver edits make the output stale and require readiness to be checked again.
    if (app_.FmNote->exec() == QDialog::Accepted) {
        m_.OutputCurrent = false;
        m_.RunReady = false;
        UpdateMainForm();
    }
}

void TMainForm::BtnReloadClick() {
    // The warning comes before the check for the dialog, so it shows even when no reload dialog
    // exists.
    if (m_.ParamFileName.empty()) {
        app_.Messages().ShowMessage(MsgKind::Warning, "Invalid parameter file. No values reloaded.",
                                    MsgButtons::Ok);
        return;
    }
    if (!app_.DlgReload) return;
    if (app_.DlgReload->exec() == QDialog::Accepted) {
        m_.OutputCurrent = false;
        UpdateMainForm();
    }
}

void TMainForm::OptionsClick(QAction* sender) {
    // Time Steps opens the time-step page, Special Run the run-options page, and any other item
    // the output-options page.
    m_.OptionsItem = sender == MITimeSteps    ? OptionsPage::TimeSteps
                     : sender == MISpecialRun ? OptionsPage::RunOptions
                                              : OptionsPage::OutputOptions;
    // The step checks of the dialog use the run length, so a stop time still being typed
    // counts.
    MEStopTimeExit();
    app_.FmOptions->exec();
}

void TMainForm::MINormalRunClick() {
    // Updates the options dialog's radio button and its run options so they match the menu choice.
    app_.FmOptions->RbNormalRun->setChecked(true);
    app_.FmOptions->UpdateFmRunOptions();
    MINormalRun->setChecked(true);
    m_.RunReady = false;
    m_.OutputCurrent = false;
    UpdateMainForm();
}

void TMainForm::DisplayOutput(QObject* sender) {
    if (!app_.FmDisplayData) return;
    // Passes true for Table and false for Chart.
    app_.FmDisplayData->ShowModal(sender == MITable);
}

void TMainForm::MIAutoChartClick() {
    // Qt has already toggled the check mark when triggered fires, so this passes the new state.
    if (app_.FmDisplayData) app_.FmDisplayData->SetShowAfterRun(MIAutoChart->isChecked());
}

void TMainForm::MIUserGuideClick() {
    // Not modal, so that the guide can stay open beside the windows it describes.
    if (!userGuide_) userGuide_ = new TFmUserGuide(this);
    userGuide_->show();
    userGuide_->raise();
    userGuide_->activateWindow();
}

void TMainForm::MIAboutClick() {
    app_.FmAbout->exec();
}

void TMainForm::MIAtTimeClick() {
    DesktopSession& m = app_.session();
    // Prefilled with the current CalcTime. A cancelled box returns no value and nothing changes.
    const auto answer = app_.Messages().InputBox(
        "Steady State Time",
        "Enter the time from the driver file at which to calculate a steady state.",
        ShowNumber(m.CalcTime).toStdString());
    if (!answer) return;
    m.CalcTime = TextToFloat(QString::fromStdString(*answer));
    m_.OutputCurrent = false;
    // The display must load its data again because the calculation time changed. RunReady is kept.
    if (app_.FmDisplayData) app_.FmDisplayData->SetNeedsReload(true);
    UpdateMainForm();
}

void TMainForm::BtnRunClick() {
    app_.Runs->Trigger();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A run waits for its worker in a handler of this window; it must not go away under it.
    if (app_.Runs && app_.Runs->Running()) {
        event->ignore();
        return;
    }
    // With no run in progress, the default handling closes the window.
    QMainWindow::closeEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Centres only on the first show, so showing the window again after a minimise keeps the place
    // where the user left it.
    if (centred_) return;
    centred_ = true;
    CentreOnScreen(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // A left button release on a file label is handled here and consumed.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ParamLabel) {
            // The label is never the box, so the chooser takes its name from a file dialog.
            Handle([&] { ChooseParamFile(ParamLabel); });
            return true;
        }
        if (watched == DriverLabel) {
            Handle([&] { ChooseDriver(DriverLabel); });
            return true;
        }
        if (watched == OutputLabel) {
            Handle([&] { ChooseOutputFile(OutputLabel); });
            return true;
        }
    }
    // Every other event and widget gets the default handling.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tesmo
