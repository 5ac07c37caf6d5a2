/*
 * Builds the in-program user guide. The compiled-in Markdown has its catalogue marker replaced by
 * tables made from the driver, state, process and parameter catalogues, and the result is rendered
 * in a text browser. A find field beside a close button searches the rendered text and wraps to
 * the top once the end is passed.
 */
#include "ui/userguide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "model/catalogue.h"
#include "ui/utf8text.h"

namespace tesmo {

// docs/user-guide.md, compiled in (userguidetext.cpp.in).
extern const char* const kUserGuideMarkdown;

namespace {

// A table cell: a "|" would end the cell.
QString GuideCell(std::string_view s) {
    // The text is trimmed and each pipe is escaped as \| so it stays inside the cell; an empty
    // value becomes "-".
    QString text = Utf8Text(s).trimmed();
    text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

template <class Entries>
QString VariableTable(const QString& title, const Entries& entries) {
    // The heading carries the entry count, e.g. "### States (12)" for twelve entries, followed by
    // the header and separator rows. Each entry then adds one row, and a blank line ends the
    // table.
    QString md = QStringLiteral("### %1 (%2)\n\n| Symbol | Name | Units |\n|---|---|---|\n")
                     .arg(title)
                     .arg(entries.size());
    for (const auto& e : entries)
        md += QStringLiteral("| %1 | %2 | %3 |\n")
                  .arg(GuideCell(e.symbol), GuideCell(e.name), GuideCell(e.units));
    return md + QLatin1Char('\n');
}

}  // namespace

QString CatalogueMarkdown() {
    QString md = VariableTable(QStringLiteral("Drivers"), DriverCatalogue());
    md += VariableTable(QStringLiteral("States"), StateCatalogue());
    md += VariableTable(QStringLiteral("Processes"), ProcessCatalogue());
    const auto& parameters = ParameterCatalogue();
    // Parameters get their own table instead of VariableTable because each row carries a fourth
    // column, the owning process.
    md += QStringLiteral(
              "### Parameters (%1)\n\n| Symbol | Name | Units | Process |\n|---|---|---|---|\n")
              .arg(parameters.size());
    for (const ParameterEntry& p : parameters)
        md += QStringLiteral("| %1 | %2 | %3 | %4 |\n")
                  .arg(GuideCell(p.symbol), GuideCell(p.name), GuideCell(p.units),
                       GuideCell(p.owner));
    return md;
}

QString UserGuideMarkdown() {
    QString md = QString::fromUtf8(kUserGuideMarkdown);
    // Every occurrence of the marker is replaced; when the guide has none, the catalogue does not
    // appear.
    md.replace(QStringLiteral("<!-- catalogue -->"), CatalogueMarkdown());
    return md;
}

TFmUserGuide::TFmUserGuide(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FmUserGuide"));
    setWindowTitle(QStringLiteral("Tesmo User Guide"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    Text = new QTextBrowser(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setOpenExternalLinks(true);
    Text->setMarkdown(UserGuideMarkdown());
    EdFind = new QLineEdit(this);
    EdFind->setObjectName(QStringLiteral("EdFind"));
    EdFind->setPlaceholderText(QStringLiteral("Find in the guide (Enter: next)"));
    EdFind->setClearButtonEnabled(true);
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setBuddy(EdFind);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    // Not auto-default, so Enter in the find field goes to FindNext instead of pressing Close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(EdFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(findLabel);
    bar->addWidget(EdFind, 1);
    bar->addSpacing(20);
    bar->addWidget(close);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Text, 1);
    all->addLayout(bar);
    resize(900, 760);
}

bool TFmUserGuide::FindNext() {
    const QString wanted = EdFind->text();
    if (wanted.isEmpty()) return false;
    if (Text->find(wanted)) return true;
    // A search that fails from the cursor moves to the start and tries once more, so the search
    // wraps. The second result is the answer.
    Text->moveCursor(QTextCursor::Start);
    return Text->find(wanted);
}

}  // namespace tesmo
