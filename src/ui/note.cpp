/*
 * The driver editor window: a fixed-pitch plain-text memo above a row of three buttons. Each
 * showing that is not spontaneous, and each new file choice, rebuilds the memo from the
 * catalogue's header lines and the rows read from the session's driver file, and copies the last
 * row read into the session's driver table. Saving writes the memo as CR LF lines through
 * ReplaceFileText, then records the chosen name in the session and clears the memo's modified
 * flag. saved_ notes whether that happened in this showing, so that closing reports Accepted or
 * Rejected. The three buttons run their handlers through Guarded with the application's message
 * service; Close, Escape and the close box ask before unsaved edits are dropped.
 */
#include "ui/note.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "fileio/driverfile.h"
#include "fileio/numtext.h"
#include "fileio/replacefile.h"
#include "model/exceptions.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/errorhandler.h"
#include "ui/filedialogs.h"
#include "ui/mainform.h"
#include "ui/waitcursor.h"

namespace tesmo {

namespace {

// Prefix of the window title, followed by the file name or by kNoDriverFile.
const char* const kCaption = "Driver Variables - ";
const char* const kNoDriverFile = "No driver file selected";
const char* const kEditsAboutToBeLost =
    "The changes you made to the drivers are about to be lost. Do you want to save the driver "
    "file before proceeding?";

// PadRight fills each field to kFieldWidth (26), so the header lines and the data rows share
// columns in the fixed-pitch memo.
void AppendField(std::string& line, std::string_view text) {
    line += PadRight(text, TFmNote::kFieldWidth);
}

// The memo's lines, each ended by CR LF as the driver reader expects. A line break after the
// last line does not make another, empty line.
std::string FileText(const QString& memo) {
    // For example "a\nb\n" splits into "a", "b", "" and loses the last entry, giving "a\r\nb\r\n".
    // An empty memo splits into one empty entry, which is removed, so the file text is empty.
    QStringList lines = memo.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    std::string text;
    for (const QString& line : lines) {
        // Latin-1, matching the fromLatin1 in SetMemoText; a character outside Latin-1 does not
        // survive the save.
        text += line.toLatin1().toStdString();
        text += "\r\n";
    }
    return text;
}

}  // namespace

// Null also when FmNote holds a window of another type.
TFmNote* NoteOf(DesktopApp& app) {
    return dynamic_cast<TFmNote*>(app.FmNote.get());
}

TFmNote::TFmNote(DesktopApp& app)
    : QDialog(nullptr), app_(app), initialDir_(QDir::currentPath().toStdString()) {
    setObjectName(QStringLiteral("FmNote"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    MoDrivers = new QPlainTextEdit(this);
    MoDrivers->setObjectName(QStringLiteral("MoDrivers"));
    MoDrivers->setFrameShape(QFrame::NoFrame);
    // Fixed pitch, so that the 26-column fields line up.
    MoDrivers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MoDrivers->setLineWrapMode(QPlainTextEdit::NoWrap);
    MoDrivers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MoDrivers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    PnButtons = new QWidget(this);
    PnButtons->setObjectName(QStringLiteral("PnButtons"));
    PnButtons->setFixedHeight(33);
    BtnChooseFile = new QPushButton(QStringLiteral("C&hoose Driver File"), PnButtons);
    BtnChooseFile->setObjectName(QStringLiteral("BtnChooseFile"));
    BtnChooseFile->setMinimumWidth(104);
    BtnSaveFile = new QPushButton(QStringLiteral("&Save File"), PnButtons);
    BtnSaveFile->setObjectName(QStringLiteral("BtnSaveFile"));
    BtnSaveFile->setMinimumWidth(66);
    BtnClose = new QPushButton(QStringLiteral("&Close"), PnButtons);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setMinimumWidth(61);
    // Enter belongs to the memo; no button is pressed by it.
    for (QPushButton* b : {BtnChooseFile, BtnSaveFile, BtnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* buttons = new QHBoxLayout(PnButtons);
    buttons->setContentsMargins(7, 4, 7, 4);
    buttons->setSpacing(6);
    buttons->addWidget(BtnChooseFile);
    buttons->addWidget(BtnSaveFile);
    buttons->addStretch(3);
    buttons->addWidget(BtnClose);
    buttons->addStretch(5);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    // Stretch 1 gives the memo all extra height; the button panel keeps its fixed 33 pixels.
    all->addWidget(MoDrivers, 1);
    all->addWidget(PnButtons);
    resize(696, 480);

    // The lambdas hold this reference, so the message service must outlive the window.
    IMessageService& messages = app_.Messages();
    connect(BtnChooseFile, &QPushButton::clicked, this,
            [this, &messages] { Guarded(messages, [this] { BtnChooseFileClick(); }); });
    // A save that did not happen (cancelled or failed) keeps the window and its text.
    connect(BtnSaveFile, &QPushButton::clicked, this, [this, &messages] {
        bool written = false;
        Guarded(messages, [&] { written = BtnSaveFileClick(); });
        if (written) accept();
    });
    connect(BtnClose, &QPushButton::clicked, this,
            [this, &messages] { Guarded(messages, [this] { BtnCloseClick(); }); });
}

TFmNote::~TFmNote() = default;

// Two lines with no final line break: names, then units, starting with "Time" and the model's time
// unit. Drivers are numbered from 1 up to NumDrivers in the drive table.
std::string TFmNote::HeaderLines(const Catalogue& m) {
    std::string names;
    std::string units;
    AppendField(names, "Time");
    AppendField(units, m.ModelDef.TimeUnit);
    for (int i = 1; i <= m.ModelDef.NumDrivers; ++i) {
        AppendField(names, m.drive[i].name);
        AppendField(units, m.drive[i].units);
    }
    return names + '\n' + units;
}

// One field for the time plus one for each value; values is read from index 0 up to count - 1.
std::string TFmNote::RowLine(double time, const double* values, int count) {
    std::string line;
    line.reserve(static_cast<std::size_t>(count + 1) * kFieldWidth);
    AppendField(line, FormatGeneral(time, 15));
    for (int i = 0; i < count; ++i)
        AppendField(line, FormatGeneral(values[i], 15));
    return line;
}

void TFmNote::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window is no new showing: the text being edited stays.
    if (event->spontaneous()) return;
    // A new showing starts with no file written.
    saved_ = false;
    Guarded(app_.Messages(), [this] { FormActivate(); });
}

void TFmNote::SetMemoText(const std::string& text) {
    MoDrivers->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    // Loaded text is not an edit, so Modified stays false until the user types.
    MoDrivers->document()->setModified(false);
}

void TFmNote::FormActivate() {
    WaitCursor wait;
    MoDrivers->clear();
    const std::string& fileName = app_.session().DriverFileName;
    // The caption is set before any reading, so it names the file even when reading fails.
    setWindowTitle(QString::fromLatin1(kCaption) + (fileName.empty()
                                                        ? QString::fromLatin1(kNoDriverFile)
                                                        : QString::fromStdString(fileName)));

    // The header lines are shown even when no driver file is named.
    std::string text = HeaderLines(TheCatalogue());
    if (!fileName.empty()) {
        DesktopSession& m = app_.session();
        DriverSeries series(m.ModelDef.NumDrivers, fileName);
        // The rows read before a bad one are shown with its error.
        auto showRows = [&] {
            // The column count comes from the series, not from the model.
            const int n = series.NumDrivers();
            for (std::size_t r = 0; r < series.Rows(); ++r) {
                text += '\n';
                text += RowLine(series.Time(r), series.Values(r), n);
            }
            // The driver table holds the last row afterwards, as when the rows passed
            // through it.
            if (!series.Empty()) {
                for (int i = 1; i <= n; ++i)
                    m.drive[i].value = series.Values(series.Rows() - 1)[i - 1];
            }
        };
        // A missing file shows its message and leaves only the header lines; any other failure
        // shows the rows read before it. Both then pass the error on to the caller.
        try {
            ReadDriverRows(fileName, series);
        } catch (const EMissingDriverFile&) {
            m.Messages().ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
            SetMemoText(text);
            throw;
        } catch (...) {
            showRows();
            SetMemoText(text);
            throw;
        }
        showRows();
    }
    SetMemoText(text);
}

bool TFmNote::Modified() const {
    return MoDrivers->document()->isModified();
}

// Returns false when the dialog is cancelled. When ReplaceFileText throws, the lines after it do
// not run, so the session's name, the modified flag and saved_ stay as they were.
bool TFmNote::BtnSaveFileClick() {
    DesktopSession& m = app_.session();
    const auto chosen = app_.Messages().SaveFileName(DlgSaveDriver(initialDir_, m.DriverFileName));
    if (!chosen) return false;
    // Through a scratch file that replaces the target only when complete: a failed save
    // leaves the previous file whole, and the name stays the old one.
    ReplaceFileText(*chosen, FileText(MoDrivers->toPlainText()));
    m.DriverFileName = *chosen;
    m.NewDriverFile = false;
    MoDrivers->document()->setModified(false);
    saved_ = true;
    return true;
}

// If the user declines to save (any answer but Yes), the edits may go. If they choose to save, the
// result is whether the save was written; a cancelled save returns false and keeps the window
// open.
bool TFmNote::MayDiscardEdits() {
    if (!Modified()) return true;
    const MsgResult answer =
        app_.Messages().ShowMessage(MsgKind::Warning, kEditsAboutToBeLost, MsgButtons::YesNo);
    if (answer != MsgResult::Yes) return true;
    return BtnSaveFileClick();
}

void TFmNote::BtnChooseFileClick() {
    // Thrown into Guarded, which reports it through the message service.
    if (!app_.MainForm) throw Exception("The main window is not available.");
    if (!MayDiscardEdits()) return;
    // The memo is rebuilt from whatever name the session holds afterwards, even if no other file
    // was chosen.
    app_.MainForm->ChooseDriver(this);
    FormActivate();
}

void TFmNote::BtnCloseClick() {
    const bool mayClose = MayDiscardEdits();
    // A file written in this showing is news for the main window, however the window closes.
    if (mayClose) done(saved_ ? QDialog::Accepted : QDialog::Rejected);
}

void TFmNote::reject() {
    // When MayDiscardEdits returns false, done is not called and the window stays open.
    Guarded(app_.Messages(), [this] { BtnCloseClick(); });
}

}  // namespace tesmo
