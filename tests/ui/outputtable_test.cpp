// The output display's numeric store and the axis label masks: values are kept
// exactly as the table's text shows them, a file is read without touching the model, and a
// read error keeps the rows before it.
#include <QLocale>
#include <QtTest>
#include <charconv>
#include <cmath>
#include <random>

#include "fileio/numtext.h"
#include "fileio/outputfile.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "model/output_columns.h"
#include "support/test_support.h"
#include "ui/desktopsession.h"
#include "ui/outputchart.h"
#include "ui/outputtable.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// What the table's text reads back as: the general format with `digits` digits, parsed.
double ThroughText(double v, int digits) {
    // ParseNumber's result is dereferenced directly, so every value FormatGeneral writes must
    // parse back for the comparison to run.
    return *ParseNumber(FormatGeneral(v, digits));
}

// Builds an output file body: a names line and a units line, then one line per row with each value
// in FormatSci13 form followed by a space, every line ending in CRLF. An empty `rows` gives only
// the two header lines.
std::string OutputText(const std::vector<std::vector<double>>& rows) {
    std::string text = "names\r\nunits\r\n";
    for (const auto& row : rows) {
        for (double v : row) {
            text += FormatSci13(v);
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace

class OutputTableTest : public QObject {
    Q_OBJECT

  private slots:
    // The fast route must agree with the text for every value, ties and near-ties included.
    void roundingMatchesTheText() {
        // A fixed seed makes the 300000 random cases the same on every run.
        std::mt19937_64 rng(12345);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-30, 30);
        for (int i = 0; i < 300000; ++i) {
            // The sign alternates with the parity of `i`, and magnitudes run from 1e-30 up to just
            // under 1e31.
            const double v = (i % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent(rng));
            QCOMPARE(RoundSignificant(v, 6), ThroughText(v, 6));
        }
        // Random bit patterns cover subnormals and the extremes.
        for (int i = 0; i < 100000; ++i) {
            // Any 64-bit pattern is taken as a double, so zeros, subnormals and the largest finite
            // values all turn up.
            const std::uint64_t bits = rng();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            // NaN and the infinities are skipped, so only finite values are compared.
            if (!std::isfinite(v)) continue;
            QCOMPARE(RoundSignificant(v, 6), ThroughText(v, 6));
        }
        // Each edge sits on or beside a sixth-digit tie or a change of decade. For example,
        // 0.99999949 stays 0.999999, while 0.99999951 carries up to 1, and 999999.5 carries into
        // the next power of ten. 5e-324 is the smallest subnormal and -0.0 checks the sign of
        // zero.
        const double edges[] = {0.1234565,  1.000005,   999999.5,    9999995.0, 0.5e-5,
                                1.5,        2.5,        123456.5,    123457.5,  99999.95,
                                0.99999949, 0.99999951, 9.999995e22, 1e-300,    5e-324,
                                -0.0,       1.0,        1e22,        1e23,      123456789012.0};
        for (double v : edges)
            QCOMPARE(RoundSignificant(v, 6), ThroughText(v, 6));
        // At 15 digits the comparison covers the precise route as well as the 6-digit one.
        for (double v : {1.0 / 3.0, 1234567.123456789012, 0.00005})
            QCOMPARE(RoundSignificant(v, 15), ThroughText(v, 15));
    }

    void columnsFollowTheOutputFile() {
        const Catalogue& m = TheCatalogue();
        const OutputTable t = OutputTable::ForModel(m);
        // The column layout comes from the catalogue and has exactly kOutputColumns entries.
        QCOMPARE(t.ColumnCount(), kOutputColumns);
        QCOMPARE(t.Name(0), std::string("Time"));
        QCOMPARE(t.Units(0), std::string("days"));
        QCOMPARE(t.Name(1), std::string("CO2 Atm"));
        QCOMPARE(t.Name(StateColumn(st::Cf)), std::string("C: foliar"));
        QCOMPARE(t.Units(StateColumn(st::Wr)), std::string("mm H2O"));
        QCOMPARE(t.Name(ProcessColumn(pr::Ta)), std::string("Temp: Air mean daily"));
        // The last column is the process entry pr::Qn, named as the catalogue names it.
        QCOMPARE(t.Name(kOutputColumns - 1), std::string(m.proc[pr::Qn].name));
        // Two drivers share a name; the last one is found.
        QCOMPARE(t.FindColumn("Driver: Sapwood Litter "), DriverColumn(drv::DlambdaNSW));
        QCOMPARE(t.FindColumn("no such series"), -1);
    }

    void readsRowsRoundedAsShown() {
        TempDir dir;
        const Catalogue& m = TheCatalogue();
        constexpr int kCf = StateColumn(st::Cf);
        constexpr int kLast = kOutputColumns - 1;
        // The first row's values check 6-digit rounding: 123.4567891234 shows as 123.457,
        // -0.000123456789 as -0.000123457, and 1e-300 as 1E-300.
        std::vector<double> first(kOutputColumns, 0.0);
        first[0] = 1.0;
        first[1] = 123.4567891234;
        first[kCf] = -0.000123456789;
        first[kLast] = 1e-300;
        std::vector<double> second(kOutputColumns, 2.5);
        second[0] = 15.5;
        const std::string file = dir.File("a.out");
        // A blank line after the last row is one more row of zeros.
        WriteBytes(file, OutputText({first, second}) + "\r\n");

        OutputTable t = OutputTable::ForModel(m);
        ReadOutputTable(m, file, t);
        QCOMPARE(t.RowCount(), 3);
        // The stored value equals the rounded text, not the value in the file.
        QCOMPARE(t.Value(0, 1), 123.457);
        QCOMPARE(t.Text(0, 1), std::string("123.457"));
        QCOMPARE(t.Text(0, kCf), std::string("-0.000123457"));
        QCOMPARE(t.Text(0, kLast), std::string("1E-300"));
        QCOMPARE(t.Text(1, 0), std::string("15.5"));
        // Column 100 is any non-time column of the second row, all of which are 2.5.
        QCOMPARE(t.Value(1, 100), 2.5);
        QCOMPARE(t.Value(2, 0), 0.0);
        QCOMPARE(t.Value(2, 50), 0.0);

        // Reading again replaces the rows.
        WriteBytes(file, OutputText({second}));
        ReadOutputTable(m, file, t);
        QCOMPARE(t.RowCount(), 1);
    }

    void aBadFieldKeepsTheRowsBeforeIt() {
        TempDir dir;
        const Catalogue& m = TheCatalogue();
        const std::string file = dir.File("bad.out");
        std::string text = OutputText({std::vector<double>(kOutputColumns, 1.0)});
        // The second data row ends at a field that is not a number. Counting the two header lines,
        // it is the file's fourth line.
        text += "2 3 abc\r\n";
        WriteBytes(file, text);
        OutputTable t = OutputTable::ForModel(m);
        try {
            ReadOutputTable(m, file, t);
            QFAIL("no error");
        } catch (const EInOutError& e) {
            QCOMPARE(e.Message(), std::string(kInvalidNumericInput));
            QCOMPARE(e.Line(), 4L);
        }
        // The good row read before the failing line is kept.
        QCOMPARE(t.RowCount(), 1);

        // A file that does not exist still throws, and it leaves the table with no rows.
        QVERIFY_THROWS_EXCEPTION(EInOutError, ReadOutputTable(m, dir.File("none.out"), t));
        QCOMPARE(t.RowCount(), 0);
    }

    void axisMasks_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        // Both masks come from OutputChart, so the expected text follows whatever those constants
        // hold.
        const QString bottom = QString::fromLatin1(OutputChart::kBottomMask);
        const QString left = QString::fromLatin1(OutputChart::kLeftMask);
        // The bottom mask groups thousands and keeps one decimal: 1234567.25 becomes 1,234,567.3.
        QTest::newRow("grouped") << 1234567.25 << bottom << "1,234,567.3";
        QTest::newRow("one decimal kept") << 5.0 << bottom << "5.0";
        QTest::newRow("small") << 0.04 << bottom << "0.0";
        QTest::newRow("negative") << -1500.0 << bottom << "-1,500.0";
        // The left mask does not group, keeps up to five decimals and trims trailing zeros. So
        // ±0.000001 shows as plain 0, with no minus sign.
        QTest::newRow("whole") << 2.0 << left << "2";
        QTest::newRow("decimals trimmed") << 1.5 << left << "1.5";
        QTest::newRow("five decimals") << 12345.123456 << left << "12345.12346";
        QTest::newRow("not grouped") << 123456.0 << left << "123456";
        QTest::newRow("tiny") << 0.000001 << left << "0";
        QTest::newRow("tiny negative") << -0.000001 << left << "0";
        QTest::newRow("negative decimals") << -0.25 << left << "-0.25";
    }
    void axisMasks() {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        // A fixed English locale keeps the separators as comma and point, whatever the machine's
        // settings.
        QCOMPARE(FormatFloatMask(value, mask, QLocale(QLocale::English)), shown);
    }

    void axisMasksUseTheUsersSeparators() {
        const QLocale german(QLocale::German);
        // The German locale swaps the roles: the point groups thousands and the comma marks
        // decimals.
        QCOMPARE(FormatFloatMask(1234.5, QString::fromLatin1(OutputChart::kBottomMask), german),
                 QStringLiteral("1.234,5"));
        QCOMPARE(FormatFloatMask(0.125, QString::fromLatin1(OutputChart::kLeftMask), german),
                 QStringLiteral("0,125"));
    }
};

QTEST_GUILESS_MAIN(OutputTableTest)
#include "outputtable_test.moc"
