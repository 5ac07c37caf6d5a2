// The user guide in the program ("Help" > "User Guide"): docs/user-guide.md, built into the
// program as a resource and rendered by Qt's Markdown reader. Its last chapter, the table of
// every driver, state, process and parameter, is made from the model's catalogue when the
// guide is opened, so it always matches the model that shows it.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTextBrowser;

namespace tesmo {

// The catalogue as Markdown tables (symbol, name, units; the owning process of each
// parameter), one section per kind, in file order.
QString CatalogueMarkdown();

// The guide's Markdown with the catalogue in place of its "<!-- catalogue -->" line.
QString UserGuideMarkdown();

class TFmUserGuide : public QDialog {
    Q_OBJECT

  public:
    explicit TFmUserGuide(QWidget* parent = nullptr);

    QTextBrowser* Text = nullptr;
    QLineEdit* EdFind = nullptr;

    // Finds the next occurrence of the text in the find field (from the top again after the
    // last); false when there is none.
    bool FindNext();
};

}  // namespace tesmo
