/*
 * Implements the message service with Qt dialogs parented to the active window. A message kind
 * maps to an icon and a caption, and a button set maps to standard buttons with a default. The
 * chosen button maps back to a result, and closing the box without a button gives the least
 * committing answer. File dialogs take a '|'-separated filter string converted to Qt name filters.
 * They reopen until the user cancels or picks a name that passes the request's path and create
 * checks.
 */
#include "ui/qtmessages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace tesmo {

namespace {

QMessageBox::Icon IconOf(MsgKind kind) {
    switch (kind) {
        case MsgKind::Warning:
            return QMessageBox::Warning;
        case MsgKind::Error:
            return QMessageBox::Critical;
        case MsgKind::Information:
            return QMessageBox::Information;
        case MsgKind::Confirmation:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

QWidget* DialogParent() {
    // This is null when no window of the program is active, and the dialog then has no parent.
    return QApplication::activeWindow();
}

}  // namespace

QString MessageTitle(MsgKind kind) {
    switch (kind) {
        case MsgKind::Warning:
            return QStringLiteral("Warning");
        case MsgKind::Error:
            return QStringLiteral("Error");
        case MsgKind::Information:
            return QStringLiteral("Information");
        case MsgKind::Confirmation:
            return QStringLiteral("Confirm");
    }
    return {};
}

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts in description and pattern pairs, so a trailing description without patterns
    // is dropped. Example: "A|*.a|B" gives only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Qt reads the patterns from the last parentheses, so a description that already
        // shows its pattern loses that copy in favour of the real one.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        // Patterns are ';'-separated, and empty ones from doubled or trailing ';' are skipped. Qt
        // wants the patterns space-separated inside the parentheses.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        // Example: "Driver files (*.drr)" with "*.drr" becomes the description "Driver files",
        // then "Driver files (*.drr)" again.
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

MsgResult QtMessages::ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) {
    // The box starts with no buttons; they are set from `buttons` below.
    QMessageBox box(IconOf(kind), MessageTitle(kind), QString::fromStdString(text),
                    QMessageBox::NoButton, DialogParent());
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            break;
    }
    // Cancel in an OkCancel or YesNoCancel box falls to the default case and also gives Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        case QMessageBox::Ok:
            return MsgResult::Ok;
        default:
            // Closing the box by its close button or Escape answers with the safe choice.
            return buttons == MsgButtons::Ok      ? MsgResult::Ok
                   : buttons == MsgButtons::YesNo ? MsgResult::No
                                                  : MsgResult::Cancel;
    }
}

std::optional<std::string> QtMessages::RunFileDialog(const FileDialogRequest& request,
                                                     bool forSaving) {
    QFileDialog dialog(DialogParent(), QString::fromStdString(request.title));
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    dialog.setNameFilters(QtNameFilters(request.filter));
    // Qt asks before overwriting only when the request wants confirmation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDirectory(request.initialDir.empty() ? QDir::currentPath()
                                                   : QString::fromStdString(request.initialDir));
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));

    // A failed check shows a message and reopens the dialog. Only a cancel, an empty selection or
    // an accepted name leaves the loop.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;
        const QString name = chosen.first();
        const QFileInfo info(name);
        // When the request asks for it, the folder must exist, whether or not the file does.
        if (request.pathMustExist && !info.absoluteDir().exists()) {
            ShowMessage(
                MsgKind::Warning,
                name.toStdString() + "\nPath does not exist.\nCheck the path and try again.",
                MsgButtons::Ok);
            continue;
        }
        // Answering No reopens the dialog instead of returning.
        if (request.createPrompt && !info.exists()) {
            const MsgResult create = ShowMessage(
                MsgKind::Confirmation,
                name.toStdString() + "\nThis file does not exist.\nDo you want to create it?",
                MsgButtons::YesNo);
            if (create != MsgResult::Yes) continue;
        }
        // toStdString gives the name as UTF-8.
        return name.toStdString();
    }
}

std::optional<std::string> QtMessages::OpenFileName(const FileDialogRequest& dialog) {
    return RunFileDialog(dialog, false);
}

std::optional<std::string> QtMessages::SaveFileName(const FileDialogRequest& dialog) {
    return RunFileDialog(dialog, true);
}

std::optional<std::string> QtMessages::InputBox(const std::string& title, const std::string& prompt,
                                                const std::string& initial) {
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(initial));
    // Cancelling gives nullopt, while an accepted empty text gives an empty string.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace tesmo
