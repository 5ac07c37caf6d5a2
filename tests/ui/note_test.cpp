// The driver editor: the memo rebuilt from a driver file, the caption, saving (and what a
// cancelled or failed save leaves), closing with and without edits, choosing another file, and
// the files it cannot read.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "fileio/driverfile.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/mainform.h"
#include "ui/note.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

const char* const kEditsAboutToBeLost =
    "The changes you made to the drivers are about to be lost. Do you want to save the driver "
    "file before proceeding?";

QStringList Fields(const QString& line) {
    QStringList fields;
    for (qsizetype at = 0; at < line.size(); at += 26)
        fields << line.mid(at, 26).trimmed();
    return fields;
}

struct Row {
    double time;
    std::vector<double> values;  // the first drivers; the others are 0
};

void WriteWithCore(const std::string& path, const std::vector<Row>& rows) {
    DriverTable drive = TheCatalogue().drive;
    const int n = TheCatalogue().ModelDef.NumDrivers;
    DriverFileWriter writer(path);
    for (const Row& row : rows) {
        for (int i = 1; i <= n; ++i)
            drive[i].value = i <= int(row.values.size()) ? row.values[std::size_t(i - 1)] : 0.0;
        writer.WriteRow(row.time, drive);
    }
    writer.Close();
}

std::vector<Row> ReadWithCore(const std::string& path) {
    std::vector<Row> rows;
    if (!std::filesystem::exists(path)) return rows;
    const auto series = ReadDriverSeries(path);
    for (std::size_t r = 0; r < series->Rows(); ++r) {
        Row row{series->Time(r), {}};
        for (int i = 0; i < series->NumDrivers(); ++i)
            row.values.push_back(series->Values(r)[i]);
        rows.push_back(row);
    }
    return rows;
}

double At13Digits(double v) {
    return *ParseNumber(FormatSci13(v));
}

}  // namespace

class NoteTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TMainForm* main = nullptr;
    TFmNote* note = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;

    void NameDriverFile(const std::string& path) {
        main->DriverBox->setText(QString::fromStdString(path));
        main->ChooseDriver(main->DriverBox);
        QCOMPARE(m->DriverFileName, path);
    }

    // Opens the editor from the main window's "&Drivers..."; `act` must leave it open or
    // closed as the test expects. Returns whether the main window took the result as OK.
    bool Edit(const std::function<void()>& act) {
        m->OutputCurrent = true;
        bool shown = false;
        OnNextModal([&](QDialog* dialog) {
            shown = dialog == note;
            act();
        });
        main->MIDriversClick();
        if (!shown) qWarning("the driver editor was not shown");
        return !m->OutputCurrent;
    }

    QStringList Lines() const { return note->MoDrivers->toPlainText().split(QLatin1Char('\n')); }

    // Types a new last line into the memo.
    void TypeLine(const QString& text) {
        note->MoDrivers->moveCursor(QTextCursor::End);
        QTest::keyClick(note->MoDrivers, Qt::Key_Return);
        QTest::keyClicks(note->MoDrivers, text);
        QVERIFY(note->Modified());
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        note = NoteOf(t->app);
        QVERIFY(note);
        m = &t->app.session();
        msgs = t->messages;
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    // A file written by the program shows its numbers in the short general form; saved back
    // unchanged it holds the same values to 13 digits, in the editor's 26-column layout.
    void aSystemFileIsShownShortAndSavedBackToTheSameValues() {
        const std::string path = dir->File("site.drr");
        const std::vector<Row> rows = {
            {1, {370.123456789012345, -1, 0.0012, 1e-5, 123456789012345678.0}},
            {-5, {2.5, 0, 1.0 / 3.0, -0.000123, 7}},
        };
        WriteWithCore(path, rows);
        NameDriverFile(path);

        QStringList lines;
        QString caption;
        const std::string saved = dir->File("saved.drr");
        msgs->AnswerFile(saved);
        const bool ok = Edit([&] {
            lines = Lines();
            caption = note->windowTitle();
            QVERIFY(!note->Modified());
            note->BtnSaveFile->click();
        });
        QVERIFY(ok);
        QCOMPARE(caption, QStringLiteral("Driver Variables - ") + QString::fromStdString(path));
        QCOMPARE(lines.size(), 4);
        for (const QString& line : lines)
            QCOMPARE(line.size(), 19 * 26);
        QCOMPARE(Fields(lines[0])[0], QStringLiteral("Time"));
        QCOMPARE(Fields(lines[0])[1].toStdString(), std::string(m->drive[1].name));
        QCOMPARE(Fields(lines[1])[0], QStringLiteral("days"));
        QCOMPARE(Fields(lines[1])[1].toStdString(), std::string(m->drive[1].units));
        QCOMPARE(Fields(lines[2]).mid(0, 7), QStringList({"1", "370.123456789", "-1", "0.0012",
                                                          "1E-5", "1.234567890123E17", "0"}));
        QCOMPARE(Fields(lines[3]).mid(0, 6),
                 QStringList({"-5", "2.5", "0", "0.3333333333333", "-0.000123", "7"}));
        // The rows went through the driver table, which keeps the last one.
        QCOMPARE(m->drive[3].value, At13Digits(1.0 / 3.0));

        // The save dialog offered the file's own name; the saved file is now the driver file.
        QCOMPARE(msgs->shown[0].text, std::string("Save Driver File as"));
        QCOMPARE(msgs->shown[0].dialog.initialName, path);
        QVERIFY(msgs->shown[0].dialog.confirmOverwrite);
        QCOMPARE(m->DriverFileName, saved);
        QCOMPARE(main->DriverBox->text().toStdString(), saved);
        QVERIFY(!m->NewDriverFile);

        const auto lineEnds = SplitCrlf(ReadBytes(saved));
        QCOMPARE(lineEnds.size(), std::size_t(4));
        const std::vector<Row> back = ReadWithCore(saved);
        QCOMPARE(back.size(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QCOMPARE(back[r].time, rows[r].time);
            for (std::size_t i = 0; i < 18; ++i) {
                const double written = i < rows[r].values.size() ? rows[r].values[i] : 0.0;
                QCOMPARE(back[r].values[i], At13Digits(written));
            }
        }
    }

    // A new driver file holds one row of zeros, which ends the data at once.
    void aNewDriverFileShowsOnlyTheHeader() {
        NameDriverFile(dir->File("new.drr"));
        QVERIFY(m->NewDriverFile);
        QStringList lines;
        const bool ok = Edit([&] {
            lines = Lines();
            note->BtnClose->click();
        });
        QVERIFY(!ok);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("Time")));
        QVERIFY(msgs->shown.empty());
    }

    void withoutADriverFileTheCaptionSaysSo() {
        QString caption;
        QStringList lines;
        Edit([&] {
            caption = note->windowTitle();
            lines = Lines();
            note->BtnClose->click();
        });
        QCOMPARE(caption, QStringLiteral("Driver Variables - No driver file selected"));
        QCOMPARE(lines.size(), 2);
    }

    // The rows before a bad one, or none for a file that has gone, stay in the memo.
    void aFileThatCannotBeReadKeepsTheLinesBefore_data() {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("lines");
        QTest::addColumn<std::vector<std::string>>("messages");
        QTest::newRow("bad row") << false << 4 << std::vector<std::string>{"Invalid numeric input"};
        QTest::newRow("gone") << true << 2
                              << std::vector<std::string>{
                                     "Cannot read driver file. File does not exist.",
                                     "File not found"};
    }
    void aFileThatCannotBeReadKeepsTheLinesBefore() {
        QFETCH(bool, remove);
        QFETCH(int, lines);
        QFETCH(std::vector<std::string>, messages);
        const std::string drr = dir->File("site.drr");
        WriteSiteFiles(dir->File("site.par"), drr, 1, 5, 3);
        NameDriverFile(drr);
        if (remove) std::filesystem::remove(drr);
        QStringList shown;
        Edit([&] {
            shown = Lines();
            note->BtnClose->click();
        });
        QCOMPARE(shown.size(), lines);
        QCOMPARE(msgs->shown.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            QCOMPARE(msgs->shown[i].kind, MsgKind::Error);
            QVERIFY2(msgs->shown[i].text.find(messages[i]) != std::string::npos,
                     msgs->shown[i].text.c_str());
        }
    }

    // Leaving with edits asks first: No drops them, Yes saves them. The close box and Escape
    // ask as "Close" does.
    void leavingWithEditsAsks_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("close, no") << "close" << false;
        QTest::newRow("close, yes") << "close" << true;
        QTest::newRow("escape, no") << "escape" << false;
        QTest::newRow("close box, yes") << "box" << true;
    }
    void leavingWithEditsAsks() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        const std::string path = dir->File("site.drr");
        WriteWithCore(path, {{1, {370}}});
        NameDriverFile(path);
        const std::string before = ReadBytes(path);

        msgs->Answer(yes ? MsgResult::Yes : MsgResult::No);
        if (yes) msgs->AnswerFile(path);
        const bool ok = Edit([&] {
            // A whole row: the time and every driver.
            TypeLine(QStringLiteral("2 380") + QStringLiteral(" 0").repeated(17));
            if (how == "close") note->BtnClose->click();
            if (how == "escape") QTest::keyClick(note, Qt::Key_Escape);
            if (how == "box") note->close();
        });
        QVERIFY(!note->isVisible());
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{kEditsAboutToBeLost});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        QCOMPARE(msgs->shown[0].buttons, MsgButtons::YesNo);
        // A saved file is news for the main window however the editor closed.
        QCOMPARE(ok, yes);
        if (yes) {
            const auto back = ReadWithCore(path);
            QCOMPARE(back.size(), std::size_t(2));
            QCOMPARE(back[1].time, 2.0);
            QCOMPARE(back[1].values[0], 380.0);
        } else {
            QCOMPARE(ReadBytes(path), before);
        }
    }

    void leavingWithoutEditsAsksNothing() {
        const std::string path = dir->File("site.drr");
        WriteWithCore(path, {{1, {370}}});
        NameDriverFile(path);
        Edit([&] { QTest::keyClick(note, Qt::Key_Escape); });
        QVERIFY(!note->isVisible());
        QVERIFY(msgs->shown.empty());
    }

    // A save that did not happen keeps the editor open with the text as edited, and the old
    // file and name as they were.
    void aSaveThatDidNotHappenKeepsTheEdits_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("write failed") << false;
    }
    void aSaveThatDidNotHappenKeepsTheEdits() {
        QFETCH(bool, cancelled);
        const std::string path = dir->File("site.drr");
        WriteWithCore(path, {{1, {370}}});
        NameDriverFile(path);
        const std::string before = ReadBytes(path);
        if (cancelled) {
            msgs->AnswerFile(std::nullopt);
        } else {
            msgs->AnswerFile(dir->File("no such folder/site.drr"));
        }
        msgs->Answer(MsgResult::No);
        bool openAfterSave = false, stillEdited = false;
        const bool ok = Edit([&] {
            TypeLine(QStringLiteral("2 380"));
            note->BtnSaveFile->click();
            openAfterSave = note->isVisible();
            stillEdited = note->Modified() && Lines().last() == QStringLiteral("2 380");
            note->BtnClose->click();
        });
        QVERIFY(openAfterSave);
        QVERIFY(stillEdited);
        QVERIFY(!ok);
        QCOMPARE(m->DriverFileName, path);
        QCOMPARE(ReadBytes(path), before);
        if (!cancelled) {
            QCOMPARE(msgs->shown[1].kind, MsgKind::Error);
            QVERIFY(msgs->shown[1].text.find("no such folder") != std::string::npos);
        }
    }

    // Another file is read into the memo; edits in the memo are asked about first.
    void choosingAnotherFileRefillsTheMemo() {
        const std::string first = dir->File("first.drr");
        const std::string second = dir->File("second.drr");
        WriteWithCore(first, {{1, {370}}});
        WriteWithCore(second, {{1, {380}}, {2, {390}}});
        NameDriverFile(first);
        msgs->Answer(MsgResult::No);
        msgs->AnswerFile(second);
        QStringList lines;
        QString caption;
        Edit([&] {
            TypeLine(QStringLiteral("2 380"));
            note->BtnChooseFile->click();
            lines = Lines();
            caption = note->windowTitle();
            QVERIFY(!note->Modified());
            note->BtnClose->click();
        });
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{kEditsAboutToBeLost});
        QCOMPARE(m->DriverFileName, second);
        QCOMPARE(caption, QStringLiteral("Driver Variables - ") + QString::fromStdString(second));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(Fields(lines[3])[1], QStringLiteral("390"));
        QCOMPARE(m->drive[1].value, 390.0);
    }
};

TESMO_UI_TEST_MAIN(NoteTest)
#include "note_test.moc"
