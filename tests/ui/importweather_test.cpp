// "Files > Import Weather...": the dialog does what `tesmo-cli drivers import` does (the
// example's own import, typed in, gives the example's files byte for byte), the new driver file
// becomes the main window's, and a problem is shown with the dialog kept open and its entries
// kept, so the user can put it right.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>

#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/importweather.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// Root of the source tree; the example weather, CO2 and expected output files are all read
// relative to it.
const std::string kSource = TESMO_SOURCE_DIR;

// Finds the menu action by its object name, so the test reaches it as the menu does; the result is
// null when no child has that name, which the first test checks before it triggers.
QAction* ImportItem(DesktopApp& app) {
    return app.MainForm->findChild<QAction*>(QStringLiteral("MIImportWeather"));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

class ImportWeatherTest : public QObject {
    Q_OBJECT

  private slots:
    void theExampleImportsAsOnTheCommandLineAndBecomesTheDriverFile() {
        TestApp t;
        TempDir dir;
        const std::string drr = dir.File("ny.drr");
        QAction* item = ImportItem(t.app);
        QVERIFY(item && item->isEnabled());
        // The callback must be registered before trigger() below, because trigger() blocks in the
        // modal dialog, and the callback is what fills it in and clicks Import.
        OnNextModal([&](QDialog* dialog) {
            // The cast relies on the next modal dialog being the import dialog; nothing checks its
            // type.
            auto& d = static_cast<TFmImportWeather&>(*dialog);
            d.EdWeatherFile->setText(
                QString::fromStdString(kSource + "/examples/data/weather.csv"));
            d.EdColumns->setText(
                QStringLiteral("tmax=temp_max; tmin=temp_min; prcp=precipitation"));
            d.EdWhere->setText(QStringLiteral("location=New York"));
            d.EdLatitude->setText(ShowNumber(40.78));
            d.EdLongitude->setText(ShowNumber(-73.97));
            d.CbKrs->setCurrentIndex(1);
            d.RbCo2File->setChecked(true);
            d.EdCo2File->setText(
                QString::fromStdString(kSource + "/examples/data/co2-concentration.csv"));
            d.EdNdep->setText(ShowNumber(0.8));
            d.EdDriverFile->setText(QString::fromStdString(drr));
            // After a successful import the dialog has to close, or trigger() below would not
            // return.
            d.BtnImport->click();
        });
        item->trigger();

        // Problems() formats any message that was not expected as the failure text.
        QVERIFY2(t.messages->problems.empty(), Problems(*t.messages).c_str());
        // The comparison is byte for byte, so any difference in number format or line endings from
        // the checked-in example fails here.
        QVERIFY(ReadBytes(drr) == ReadBytes(kSource + "/examples/newyork.drr"));
        // The site file is written next to the driver file and named from its stem: ny.drr gives
        // ny.site.json.
        QVERIFY(ReadBytes(dir.File("ny.site.json")) ==
                ReadBytes(kSource + "/examples/newyork.site.json"));
        QCOMPARE(t.app.session().DriverFileName, drr);
        QCOMPARE(t.app.MainForm->DriverBox->text().toStdString(), drr);
        const auto texts = t.messages->MessageTexts();
        // The only message is the summary, because ny.drr did not exist and so there was no
        // replace question.
        QCOMPARE(texts.size(), std::size_t(1));
        // 1461 days is 366 + 365 + 365 + 365, the years 2012 (a leap year) to 2015.
        QVERIFY2(Contains(texts[0], "Imported 1461 days (2012-01-01 to 2015-12-31) of weather.csv"),
                 texts[0].c_str());
    }

    void problemsAreShownWithTheDialogKeptOpen() {
        TestApp t;
        TempDir dir;
        const std::string drr = dir.File("harvard.drr");
        // A file already at the driver name makes each later click ask before replacing it.
        WriteBytes(drr, "the previous driver file");
        // This is sampled inside the callback, after the third failed click, because the last
        // click is expected to close the dialog.
        bool keptOpen = false;
        OnNextModal([&](QDialog* dialog) {
            auto& d = static_cast<TFmImportWeather&>(*dialog);
            d.EdWeatherFile->setText(
                QString::fromStdString(kSource + "/tests/sitedata/fixtures/daymet-harvard.csv"));
            d.EdDriverFile->setText(QString::fromStdString(drr));
            d.EdLatitude->setText(QStringLiteral("north"));
            d.BtnImport->click();  // not a number
            d.EdLatitude->clear();
            // Answer queues the reply to the next question the dialog asks.
            t.messages->Answer(MsgResult::No);
            d.BtnImport->click();  // the driver file exists: not replaced
            t.messages->Answer(MsgResult::Yes);
            d.BtnImport->click();  // no N deposition, which a Daymet file lacks
            keptOpen = d.isVisible();
            d.EdNdep->setText(ShowNumber(0.5));
            t.messages->Answer(MsgResult::Yes);
            d.BtnImport->click();
        });
        ImportItem(t.app)->trigger();

        QVERIFY2(t.messages->problems.empty(), Problems(*t.messages).c_str());
        QVERIFY(keptOpen);
        const auto texts = t.messages->MessageTexts();
        // Six messages: the latitude error, the replace question answered No, the question
        // answered Yes followed by the N deposition problem, then the question again and the
        // import summary.
        QCOMPARE(texts.size(), std::size_t(6));
        QVERIFY2(Contains(texts[0], "Latitude: 'north' is not a valid floating point value"),
                 texts[0].c_str());
        QVERIFY(Contains(texts[1], "already exists. Replace it?"));
        QVERIFY2(Contains(texts[3], "The record has no N deposition"), texts[3].c_str());
        QVERIFY2(Contains(texts[5], "Imported 6 days (2012-12-28 to 2013-01-02)"),
                 texts[5].c_str());
        // The record lacks 31 December of 2012, and the summary reports how that day was filled.
        QVERIFY(Contains(texts[5], "31 December of 2012 is a copy of 30 December"));
        QCOMPARE(t.app.session().DriverFileName, drr);
        // Two lines come before the data, then one row per imported day: 2 + 6 = 8 CRLF lines.
        QCOMPARE(SplitCrlf(ReadBytes(drr)).size(), std::size_t(2 + 6));
    }
};

TESMO_UI_TEST_MAIN(ImportWeatherTest)
#include "importweather_test.moc"
