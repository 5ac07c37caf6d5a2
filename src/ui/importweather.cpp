/*
 * Builds the Import Weather dialog from five group boxes, keeps the enabled state of its entries
 * in step with the format, the CO2 choice and the driver name, and turns the entries into a
 * WeatherImportRequest. Every button handler but Cancel runs inside Guarded, so a refusal thrown
 * while the entries are read, or a failed import, is handed to the messages object while the
 * dialog stays open with its entries. The browse handlers only fill entries; BtnImportClick reads
 * them all through Request, asks before replacing an existing driver file unless the save dialog
 * already asked, imports, stores the report and closes.
 */
#include "ui/importweather.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "model/exceptions.h"
#include "sitedata/sitedataerror.h"
#include "ui/errorhandler.h"
#include "ui/filedialogs.h"
#include "ui/localenumbers.h"
#include "ui/placement.h"

namespace tesmo {

namespace {

// Shared by the weather and the CO2 browse dialogs, as pairs of a description and a pattern
// separated by "|".
const char* const kWeatherFilter = "CSV files (*.csv)|*.csv|All files (*.*)|*.*";

QString Trimmed(const QLineEdit* edit) {
    return edit->text().trimmed();
}

// An entry's problem, named by the entry's label as the user sees it.
[[noreturn]] void Refuse(const char* entry, const std::string& what) {
    // The label comes first, so the message tells which entry to correct, for example "Weather
    // file: choose the file to import".
    throw Exception(std::string(entry) + ": " + what);
}

// A blank entry means the value was not given; anything else must parse as a number in the user's
// locale, and a caught Exception's message comes back prefixed with the entry's label.
std::optional<double> OptionalNumber(const QLineEdit* edit, const char* entry) {
    if (Trimmed(edit).isEmpty()) return std::nullopt;
    try {
        return TextToFloat(Trimmed(edit));
    } catch (const Exception& e) {
        Refuse(entry, e.Message());
    }
}

// A blank entry gives no date, leaving that end of the period open; text that ParseIsoDate cannot
// read is refused with the text quoted.
std::optional<CivilDate> OptionalDate(const QLineEdit* edit, const char* entry) {
    const QString text = Trimmed(edit);
    if (text.isEmpty()) return std::nullopt;
    const std::optional<CivilDate> date = ParseIsoDate(text.toStdString());
    if (!date) Refuse(entry, "'" + text.toStdString() + "' is not a date written YYYY-MM-DD");
    return date;
}

// "KEY=VALUE; KEY=VALUE": semicolons, since headings and values may hold commas.
std::vector<std::pair<std::string, std::string>> Pairs(const QLineEdit* edit, const char* entry) {
    // Each item is split at its first "=", so a value may itself hold "=". Trace: "tmax=temp_max;
    // prcp = rain;" gives ("tmax","temp_max") and ("prcp","rain"), the empty part after the last
    // semicolon being skipped. A blank entry gives an empty list.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const QString& item : Trimmed(edit).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq).trimmed();
        // With no "=", left(-1) has returned the whole item, so the eq test is what refuses it; an
        // empty key, as in "=x", is refused as well. An empty value is accepted.
        if (eq < 0 || key.isEmpty()) {
            const std::string shown = item.trimmed().toStdString();
            Refuse(entry, "'" + shown + "' is not written NAME=VALUE");
        }
        pairs.emplace_back(key.toStdString(), item.mid(eq + 1).trimmed().toStdString());
    }
    return pairs;
}

QLineEdit* Edit(const QString& name, const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// With autoDefault off, a focused browse or Cancel button does not become the default, so Enter in
// any entry still presses Import.
QPushButton* NoDefaultButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Line edits get stretch 1 and every other widget 0, so the edit takes the spare width and the
// buttons keep their size. The layout has no parent until a form adopts it.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w, qobject_cast<QLineEdit*>(w) ? 1 : 0);
    return row;
}

// A form row of several fields; the label's shortcut goes to `buddy`, which a row given as a
// layout would otherwise not have (the "&" would show).
void AddRow(QFormLayout* form, const QString& text, QLayout* fields, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    form->addRow(label, fields);
}

}  // namespace

// BuildControls must come first: UpdateControls reads the widgets it creates, and here it sets the
// first enabled states and the site-file label from the default choices.
TFmImportWeather::TFmImportWeather(IUiMessages& messages, std::string initialDir, QWidget* parent)
    : QDialog(parent), messages_(messages), initialDir_(std::move(initialDir)) {
    setObjectName(QStringLiteral("FmImportWeather"));
    setWindowTitle(QStringLiteral("Import Weather"));
    BuildControls();
    UpdateControls();
}

TFmImportWeather::~TFmImportWeather() = default;

void TFmImportWeather::BuildControls() {
    // --- the weather file --------------------------------------------------------------------
    auto* weather = new QGroupBox(QStringLiteral("Weather file"), this);
    EdWeatherFile = Edit(QStringLiteral("EdWeatherFile"), {}, weather);
    BtnBrowseWeather =
        NoDefaultButton(QStringLiteral("BtnBrowseWeather"), QStringLiteral("&Browse..."), weather);
    CbFormat = new QComboBox(weather);
    CbFormat->setObjectName(QStringLiteral("CbFormat"));
    CbFormat->addItems({QStringLiteral("Recognised from the file"),
                        QStringLiteral("Daymet single-pixel CSV"),
                        QStringLiteral("Daily CSV with a date column")});
    EdColumns =
        Edit(QStringLiteral("EdColumns"),
             QStringLiteral("e.g. tmax=temp_max; tmin=temp_min; prcp=precipitation"), weather);
    EdColumns->setToolTip(QStringLiteral(
        "Headings for the quantities whose columns are named otherwise: date, tmax, tmin, prcp "
        "(needed), srad, tsoil, co2, nh4dep, no3dep (optional)"));
    EdWhere = Edit(QStringLiteral("EdWhere"), QStringLiteral("e.g. location=New York"), weather);
    EdWhere->setToolTip(QStringLiteral(
        "Use only the rows whose column holds this value (a file of several stations)"));
    EdFrom = Edit(QStringLiteral("EdFrom"), QStringLiteral("first day of the file"), weather);
    EdTo = Edit(QStringLiteral("EdTo"), QStringLiteral("last day of the file"), weather);
    auto* period = new QHBoxLayout;
    period->addWidget(EdFrom, 1);
    period->addWidget(new QLabel(QStringLiteral("to"), weather));
    period->addWidget(EdTo, 1);
    auto* weatherForm = new QFormLayout(weather);
    AddRow(weatherForm, QStringLiteral("&File:"), Row({EdWeatherFile, BtnBrowseWeather}),
           EdWeatherFile);
    weatherForm->addRow(QStringLiteral("F&ormat:"), CbFormat);
    weatherForm->addRow(QStringLiteral("&Columns:"), EdColumns);
    weatherForm->addRow(QStringLiteral("Only &rows where:"), EdWhere);
    AddRow(weatherForm, QStringLiteral("&Period (YYYY-MM-DD):"), period, EdFrom);

    // --- the site ----------------------------------------------------------------------------
    auto* site = new QGroupBox(QStringLiteral("Site"), this);
    EdLatitude = Edit(QStringLiteral("EdLatitude"),
                      QStringLiteral("degrees north; a Daymet file gives it"), site);
    EdLongitude = Edit(QStringLiteral("EdLongitude"), QStringLiteral("degrees east"), site);
    CbKrs = new QComboBox(site);
    CbKrs->setObjectName(QStringLiteral("CbKrs"));
    CbKrs->addItems({QStringLiteral("Interior site (Hargreaves-Samani krs 0.16)"),
                     QStringLiteral("Coastal site (Hargreaves-Samani krs 0.19)")});
    CbKrs->setToolTip(QStringLiteral(
        "Radiation is derived from the daily temperature range when the file has none"));
    auto* siteForm = new QFormLayout(site);
    siteForm->addRow(QStringLiteral("&Latitude:"), EdLatitude);
    siteForm->addRow(QStringLiteral("Lo&ngitude:"), EdLongitude);
    siteForm->addRow(QStringLiteral("Ra&diation:"), CbKrs);

    // --- CO2 and N deposition ------------------------------------------------------------------
    auto* air =
        new QGroupBox(QStringLiteral("CO2 and N deposition, where the file has none"), this);
    // Radio buttons with the same group box as parent are exclusive, so checking one unchecks the
    // other two; the built-in record starts checked.
    RbCo2Bundled = new QRadioButton(
        QStringLiteral("&Mauna Loa monthly record, built in (March 1958 to April 2020)"), air);
    RbCo2Bundled->setObjectName(QStringLiteral("RbCo2Bundled"));
    RbCo2Bundled->setChecked(true);
    RbCo2Constant = new QRadioButton(QStringLiteral("Cons&tant (ppm):"), air);
    RbCo2Constant->setObjectName(QStringLiteral("RbCo2Constant"));
    EdCo2Ppm = Edit(QStringLiteral("EdCo2Ppm"), {}, air);
    RbCo2File = new QRadioButton(QStringLiteral("Monthly record &file:"), air);
    RbCo2File->setObjectName(QStringLiteral("RbCo2File"));
    EdCo2File =
        Edit(QStringLiteral("EdCo2File"), QStringLiteral("CSV with Date and CO2 columns"), air);
    BtnBrowseCo2 =
        NoDefaultButton(QStringLiteral("BtnBrowseCo2"), QStringLiteral("Bro&wse..."), air);
    EdNdep = Edit(QStringLiteral("EdNdep"), QStringLiteral("g N m-2 yr-1, wet plus dry"), air);
    EdNdep->setToolTip(QStringLiteral(
        "Yearly inorganic N deposition, spread evenly over the days; 8 kg N ha-1 yr-1 is 0.8"));
    EdNh4Share = Edit(QStringLiteral("EdNh4Share"), {}, air);
    // Written through ShowNumber so it carries the locale's decimal point and reads back through
    // TextToFloat; Request falls back to the same 0.4 when the entry is blanked.
    EdNh4Share->setText(ShowNumber(0.4));
    auto* airForm = new QFormLayout(air);
    airForm->addRow(QStringLiteral("CO2:"), RbCo2Bundled);
    airForm->addRow(QString(), Row({RbCo2Constant, EdCo2Ppm}));
    airForm->addRow(QString(), Row({RbCo2File, EdCo2File, BtnBrowseCo2}));
    airForm->addRow(QStringLiteral("N d&eposition:"), EdNdep);
    airForm->addRow(QStringLiteral("N&H4 share of it:"), EdNh4Share);

    // --- missing values ------------------------------------------------------------------------
    auto* gaps = new QGroupBox(QStringLiteral("Missing values"), this);
    SeMaxGap = new QSpinBox(gaps);
    SeMaxGap->setObjectName(QStringLiteral("SeMaxGap"));
    // At 0 the spin box shows its special text instead of "0 days".
    SeMaxGap->setRange(0, 366);
    SeMaxGap->setSuffix(QStringLiteral(" days"));
    SeMaxGap->setSpecialValueText(QStringLiteral("none: refuse the file"));
    SeMaxGap->setToolTip(QStringLiteral(
        "Runs of up to this many missing days of every quantity but precipitation are filled by "
        "straight lines between the days on either side"));
    CbMissingPrcp = new QComboBox(gaps);
    CbMissingPrcp->setObjectName(QStringLiteral("CbMissingPrcp"));
    CbMissingPrcp->addItems(
        {QStringLiteral("Refuse the file"), QStringLiteral("Take as a dry day (0 mm)")});
    auto* gapForm = new QFormLayout(gaps);
    gapForm->addRow(QStringLiteral("Fill &gaps of up to:"), SeMaxGap);
    gapForm->addRow(QStringLiteral("Missing &precipitation:"), CbMissingPrcp);

    // --- the driver file ---------------------------------------------------------------------
    auto* target = new QGroupBox(QStringLiteral("Driver file to write"), this);
    EdDriverFile = Edit(QStringLiteral("EdDriverFile"), QStringLiteral("NAME.drr"), target);
    BtnBrowseDriver =
        NoDefaultButton(QStringLiteral("BtnBrowseDriver"), QStringLiteral("Brow&se..."), target);
    LbSiteFile = new QLabel(target);
    LbSiteFile->setObjectName(QStringLiteral("LbSiteFile"));
    LbSiteFile->setWordWrap(true);
    auto* targetForm = new QFormLayout(target);
    AddRow(targetForm, QStringLiteral("Dri&ver file:"), Row({EdDriverFile, BtnBrowseDriver}),
           EdDriverFile);
    targetForm->addRow(QString(), LbSiteFile);

    // The only default button, so Enter anywhere in the dialog imports.
    BtnImport = new QPushButton(QStringLiteral("&Import"), this);
    BtnImport->setObjectName(QStringLiteral("BtnImport"));
    BtnImport->setDefault(true);
    BtnCancel = NoDefaultButton(QStringLiteral("BtnCancel"), QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnImport);
    buttons->addWidget(BtnCancel);

    auto* all = new QVBoxLayout(this);
    for (QWidget* group :
         {static_cast<QWidget*>(weather), static_cast<QWidget*>(site), static_cast<QWidget*>(air),
          static_cast<QWidget*>(gaps), static_cast<QWidget*>(target)})
        all->addWidget(group);
    all->addLayout(buttons);
    setMinimumWidth(560);

    // Wraps a member handler so that whatever it throws goes to Guarded with messages_; Cancel is
    // connected straight to reject.
    auto guarded = [this](void (TFmImportWeather::*handler)()) {
        return [this, handler] { Guarded(messages_, [&] { (this->*handler)(); }); };
    };
    connect(BtnBrowseWeather, &QPushButton::clicked, this,
            guarded(&TFmImportWeather::BtnBrowseWeatherClick));
    connect(BtnBrowseCo2, &QPushButton::clicked, this,
            guarded(&TFmImportWeather::BtnBrowseCo2Click));
    connect(BtnBrowseDriver, &QPushButton::clicked, this,
            guarded(&TFmImportWeather::BtnBrowseDriverClick));
    connect(BtnImport, &QPushButton::clicked, this, guarded(&TFmImportWeather::BtnImportClick));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CbFormat, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // A toggle fires for the button that loses the check and for the one that gains it;
    // UpdateControls only recomputes states, so running it twice changes nothing.
    for (QRadioButton* b : {RbCo2Bundled, RbCo2Constant, RbCo2File})
        connect(b, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    // Keeps the site-file label in step whether the driver name is typed or set by a browse
    // handler.
    connect(EdDriverFile, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
}

void TFmImportWeather::UpdateControls() {
    // A Daymet file names its own columns and holds one pixel.
    const bool daymet = CbFormat->currentIndex() == 1;
    EdColumns->setEnabled(!daymet);
    EdWhere->setEnabled(!daymet);
    EdCo2Ppm->setEnabled(RbCo2Constant->isChecked());
    EdCo2File->setEnabled(RbCo2File->isChecked());
    BtnBrowseCo2->setEnabled(RbCo2File->isChecked());
    const std::string driver = Trimmed(EdDriverFile).toStdString();
    // A blank name gives the general naming rule; otherwise SiteDescriptionPathFor shows the path
    // to be written beside the driver file.
    LbSiteFile->setText(driver.empty()
                            ? QStringLiteral("The site description is written beside it, as "
                                             "NAME.site.json.")
                            : QStringLiteral("Site description: %1")
                                  .arg(QString::fromStdString(SiteDescriptionPathFor(driver))));
}

void TFmImportWeather::BtnBrowseWeatherClick() {
    FileDialogRequest dialog;
    dialog.title = "Choose Weather File";
    dialog.defaultExt = "csv";
    dialog.filter = kWeatherFilter;
    dialog.fileMustExist = true;
    dialog.initialDir = initialDir_;
    // Opens on the file already entered, if any.
    dialog.initialName = Trimmed(EdWeatherFile).toStdString();
    const auto chosen = messages_.OpenFileName(dialog);
    if (!chosen) return;
    EdWeatherFile->setText(QString::fromStdString(*chosen));
    // The driver file beside it, named after it, unless one is named already.
    if (Trimmed(EdDriverFile).isEmpty()) {
        // Example: choosing "/data/ny.daily.csv" gives "/data/ny.daily.drr", since
        // completeBaseName drops only the last suffix. This name was not agreed in a save dialog,
        // so Import still asks if such a file exists.
        const QFileInfo file(QString::fromStdString(*chosen));
        EdDriverFile->setText(file.absolutePath() + QLatin1Char('/') + file.completeBaseName() +
                              QStringLiteral(".drr"));
    }
}

void TFmImportWeather::BtnBrowseCo2Click() {
    FileDialogRequest dialog;
    dialog.title = "Choose CO2 Record";
    dialog.defaultExt = "csv";
    dialog.filter = kWeatherFilter;
    dialog.fileMustExist = true;
    dialog.initialDir = initialDir_;
    // A cancelled dialog leaves the entry and the radio buttons as they were; a chosen file also
    // checks "Monthly record file", whose toggle enables its entry and browse button through
    // UpdateControls.
    if (const auto chosen = messages_.OpenFileName(dialog)) {
        EdCo2File->setText(QString::fromStdString(*chosen));
        RbCo2File->setChecked(true);
    }
}

void TFmImportWeather::BtnBrowseDriverClick() {
    const auto chosen =
        messages_.SaveFileName(DlgSaveDriver(initialDir_, Trimmed(EdDriverFile).toStdString()));
    if (!chosen) return;
    // The path is stored exactly as returned, so BtnImportClick skips its question only while the
    // entry still holds this same string; editing the entry afterwards brings the question back.
    EdDriverFile->setText(QString::fromStdString(*chosen));
    confirmedDriverFile_ = *chosen;  // the save dialog asked before an existing file
}

// Entries are checked in the order of the dialog, so the first problem met is the one reported:
// weather and driver file, columns, rows, period, latitude, longitude, CO2, N deposition, NH4
// share. A CO2 record file is read and parsed here, before BtnImportClick imports anything.
WeatherImportRequest TFmImportWeather::Request() const {
    WeatherImportRequest r;
    r.weatherFile = Trimmed(EdWeatherFile).toStdString();
    if (r.weatherFile.empty()) Refuse("Weather file", "choose the file to import");
    r.driverFile = Trimmed(EdDriverFile).toStdString();
    if (r.driverFile.empty()) Refuse("Driver file", "name the driver file to write");
    // Index 0, the recognised entry, and any other index give Auto.
    r.format = CbFormat->currentIndex() == 1   ? WeatherFormat::Daymet
               : CbFormat->currentIndex() == 2 ? WeatherFormat::Csv
                                               : WeatherFormat::Auto;
    if (EdColumns->isEnabled()) {
        for (const auto& [key, heading] : Pairs(EdColumns, "Columns")) {
            // "date" names the date column, so a repeated "date" keeps the last heading, while a
            // repeated quantity key adds a second pair to the columns.
            if (key == "date") {
                r.csv.dateColumn = heading;
            } else if (const std::optional<Weather> w = WeatherFromKey(key)) {
                r.csv.columns.emplace_back(*w, heading);
            } else {
                Refuse("Columns", "'" + key +
                                      "' is none of date, tmax, tmin, prcp, srad, tsoil, co2, "
                                      "nh4dep, no3dep");
            }
        }
    }
    // Each pair is a column heading and the value its rows must hold, e.g. "location=New York"
    // gives ("location", "New York").
    if (EdWhere->isEnabled()) r.csv.where = Pairs(EdWhere, "Only rows where");
    r.from = OptionalDate(EdFrom, "Period");
    // Both ends are optional and are not compared with each other here.
    r.to = OptionalDate(EdTo, "Period");

    DriverImportOptions& o = r.options;
    o.latitude = OptionalNumber(EdLatitude, "Latitude");
    o.longitude = OptionalNumber(EdLongitude, "Longitude");
    // Any index but 1 gives the interior coefficient 0.16.
    o.krs = CbKrs->currentIndex() == 1 ? 0.19 : 0.16;
    // With the built-in record checked, neither co2Ppm nor co2Record is set here.
    if (RbCo2Constant->isChecked()) {
        o.co2Ppm = OptionalNumber(EdCo2Ppm, "CO2");
        // The constant choice needs a value, so a blank entry is refused; the number itself is not
        // range-checked here.
        if (!o.co2Ppm) Refuse("CO2", "give the constant concentration in ppm");
    } else if (RbCo2File->isChecked()) {
        const std::string file = Trimmed(EdCo2File).toStdString();
        if (file.empty()) Refuse("CO2", "choose the file of the monthly record");
        o.co2Record = ParseCo2Record(ReadWholeFile(file), file);
    }
    o.nDeposition = OptionalNumber(EdNdep, "N deposition");
    // A blank share falls back to 0.4, the entry's initial value.
    o.nh4Share = OptionalNumber(EdNh4Share, "NH4 share").value_or(0.4);
    // 0 is the spin box's "refuse the file" setting.
    o.gaps.maxGapDays = SeMaxGap->value();
    o.gaps.missingPrecipitationIsZero = CbMissingPrcp->currentIndex() == 1;
    return r;
}

void TFmImportWeather::BtnImportClick() {
    // Request runs first, so a refused entry ends the click before any question or file access.
    const WeatherImportRequest request = Request();
    std::error_code ec;
    // The question is skipped for the exact path agreed in the save dialog. exists with an
    // error_code returns false instead of throwing when the path cannot be checked, and then no
    // question is asked.
    if (request.driverFile != confirmedDriverFile_ &&
        std::filesystem::exists(request.driverFile, ec) &&
        messages_.ShowMessage(MsgKind::Confirmation,
                              request.driverFile + " already exists. Replace it?",
                              MsgButtons::YesNo) != MsgResult::Yes) {
        // Answering No keeps the dialog open with its entries.
        return;
    }
    // If the import throws, accept is not reached: the dialog stays open and report_ keeps the
    // previous import's report. Otherwise report_ is set before accept, so the caller of exec
    // finds it.
    report_ = ImportWeatherFile(request);
    accept();
}

}  // namespace tesmo
