/*
 * Builds and runs the calibration panel that sits at the lower right of the output chart: four
 * slots, each a clickable label naming a parameter above a field holding its value, then Run, Fit
 * and two check boxes. The panel filters the chart's events to keep its place when the chart is
 * resized, and its labels' events to open the parameter chooser on a left-button release. Leaving
 * a field writes its number into the session's parameter table. Run reloads through the reload
 * dialog, runs the model and loads the output table. Fit opens a fit dialog that is made once and
 * then kept, and the two boxes pass their state on to the reload dialog's boxes.
 */
#include "ui/calibrate.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/exceptions.h"
#include "model/symbols.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/exitwatch.h"
#include "ui/fitdialog.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/outputchart.h"
#include "ui/paramlist.h"
#include "ui/reloaddlg.h"

namespace tesmo {

namespace {

// The smallest size the panel takes; the layout's natural size wins where it is larger.
constexpr int kPanelWidth = 107;
constexpr int kPanelHeight = 260;
constexpr int kBottomMargin = 8;
// The chart keeps a column of this width free at its right (plus its own margin); the panel
// stands centred in it.
constexpr int kChartSideWidth = OutputChart::kSideWidth;
constexpr int kChartSideMargin = 6;

const char* const kNotANumber = "Please choose a number";
const char* const kUnassignedCaption = "Parameter";
const char* const kChooseHint = "Click to choose the parameter of this slot";

}  // namespace

// Null when the application has no output display, so callers check before using the panel.
TCalibratePanel* CalibratePanelOf(DesktopApp& app) {
    TFmDisplayData* display = DisplayOf(app);
    return display ? display->pnCalibrate : nullptr;
}

TCalibratePanel::TCalibratePanel(DesktopApp& app, TFmDisplayData& display, QWidget* chart)
    : QFrame(chart), app_(app), display_(display), chart_(chart) {
    setObjectName(QStringLiteral("pnCalibrate"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    BuildControls();
    // The filter goes in before the first placing, so from now on every chart resize re-places the
    // panel through eventFilter.
    chart_->installEventFilter(this);
    PlaceOnChart();
}

TCalibratePanel::~TCalibratePanel() = default;

void TCalibratePanel::BuildControls() {
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(8, 8, 8, 8);
    all->setSpacing(2);
    IMessageService& messages = app_.Messages();
    // Slots count from 1. Each label and field carries its slot number in the "Tag" property, and
    // each label's name ends in it; SlotOf reads the number back from either.
    for (int k = 1; k <= kSlots; ++k) {
        auto* label = new QLabel(QStringLiteral("Parameter %1").arg(k), this);
        label->setObjectName(QStringLiteral("lblPar%1").arg(k));
        label->setProperty("Tag", k);
        label->setFixedWidth(89);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(QString::fromLatin1(kChooseHint));
        label->installEventFilter(this);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("mePar%1").arg(k));
        field->setProperty("Tag", k);
        field->setFixedWidth(90);
        field->setEnabled(false);
        // Leaving the field is watched so that meParExit receives this very field as its sender.
        ExitWatch::Attach(field, messages, [this, field] { meParExit(field); });
        lblPar[static_cast<std::size_t>(k - 1)] = label;
        mePar[static_cast<std::size_t>(k - 1)] = field;
        // Space goes only between slots, not above the first.
        if (k > 1) all->addSpacing(6);
        all->addWidget(label);
        all->addWidget(field);
    }
    BtnRunCalibrate = new QPushButton(QStringLiteral("Run"), this);
    BtnRunCalibrate->setObjectName(QStringLiteral("BtnRunCalibrate"));
    BtnRunCalibrate->setMinimumSize(75, 25);
    // Not an auto-default button, so Enter typed in a slot's field does not press Run.
    BtnRunCalibrate->setAutoDefault(false);
    BtnFit = new QPushButton(QStringLiteral("Fit..."), this);
    BtnFit->setObjectName(QStringLiteral("BtnFit"));
    BtnFit->setMinimumSize(75, 25);
    BtnFit->setAutoDefault(false);
    BtnFit->setToolTip(
        QStringLiteral("Fit the slots' parameters to the observations on the chart"));
    cbParams = new QCheckBox(QStringLiteral("Parameters"), this);
    cbParams->setObjectName(QStringLiteral("cbParams"));
    cbParams->setChecked(true);
    cbState = new QCheckBox(QStringLiteral("States"), this);
    cbState->setObjectName(QStringLiteral("cbState"));
    cbState->setChecked(true);
    all->addSpacing(12);
    all->addWidget(BtnRunCalibrate, 0, Qt::AlignHCenter);
    all->addSpacing(4);
    all->addWidget(BtnFit, 0, Qt::AlignHCenter);
    all->addSpacing(12);
    all->addWidget(cbParams);
    all->addWidget(cbState);

    adjustSize();
    setFixedSize(std::max(kPanelWidth, width()), std::max(kPanelHeight, height()));

    // Each handler runs through Guarded with the application's message service rather than
    // straight from the signal.
    connect(BtnRunCalibrate, &QPushButton::clicked, this,
            [this] { Guarded(app_.Messages(), [this] { BtnRunCalibrateClick(); }); });
    connect(BtnFit, &QPushButton::clicked, this,
            [this] { Guarded(app_.Messages(), [this] { BtnFitClick(); }); });
    // Toggled rather than clicked, so that a box set from the reload dialog passes its state
    // on as well; setting a box to the state it has already stops the exchange.
    connect(cbParams, &QCheckBox::toggled, this,
            [this] { Guarded(app_.Messages(), [this] { cbParamsClick(); }); });
    connect(cbState, &QCheckBox::toggled, this,
            [this] { Guarded(app_.Messages(), [this] { cbStateClick(); }); });
}

void TCalibratePanel::PlaceOnChart() {
    // If the chart's side column were 140 wide, a 107-wide panel would leave (140 - 107) / 2 = 16,
    // so right = 6 + 16 = 22, and on an 800-wide chart x = 800 - 107 - 22 = 671. A panel wider
    // than the column still keeps 4 plus the margin, and neither coordinate goes below 0.
    const int right = kChartSideMargin + std::max(4, (kChartSideWidth - width()) / 2);
    move(std::max(0, chart_->width() - width() - right),
         std::max(0, chart_->height() - height() - kBottomMargin));
    // Raised so that the chart's other children do not cover it.
    raise();
}

bool TCalibratePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_ && event->type() == QEvent::Resize) {
        PlaceOnChart();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only releases on the four slot labels are handled and consumed; a release anywhere else,
        // and every other event, goes on to QFrame.
        for (QLabel* label : lblPar) {
            if (watched == label) {
                Guarded(app_.Messages(), [this, label] { lblParClick(label); });
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

int TCalibratePanel::SlotOf(const QObject* control) {
    const QString name = control->objectName();
    // "lblPar3".mid(6) gives "3", so slot 3. Fields fall back to their "Tag" property, and a name
    // or tag without a number gives 0, which callers treat as outside 1 .. kSlots.
    if (name.startsWith(QLatin1String("lblPar"))) return name.mid(6).toInt();
    return control->property("Tag").toInt();
}

bool TCalibratePanel::SlotHasParameter(int k) const {
    // Any label whose text still contains the unassigned caption counts as an empty slot.
    return !Label(k)->text().contains(QLatin1String(kUnassignedCaption));
}

void TCalibratePanel::lblParClick(QLabel* sender) {
    TFmParamList* chooser = ParamListOf(app_);
    if (!chooser) throw Exception("The parameter chooser is not available.");
    const int k = SlotOf(sender);
    // The chooser learns the slot before it opens. For an assigned slot it also starts on the
    // entry one below the array index of the label's symbol. exec is modal, so the choice is
    // settled when it returns.
    chooser->Slot = k;
    if (k >= 1 && k <= kSlots && display_.SlotAssigned[static_cast<std::size_t>(k - 1)]) {
        const int idx = GetArrayIndex(vtParameter, sender->text().toStdString());
        chooser->SelectIndex(idx - 1);
    }
    chooser->exec();
}

void TCalibratePanel::meParExit(QLineEdit* sender) {
    const int k = SlotOf(sender);
    // Unknown or unassigned slots are ignored, so leaving an empty slot's field changes nothing.
    if (k < 1 || k > kSlots || !SlotHasParameter(k)) return;
    DesktopSession& m = app_.session();
    const int idx = GetArrayIndex(vtParameter, Label(k)->text().toStdString());
    // Only text the user edited is parsed; leaving an untouched field just shows the table's value
    // again.
    if (sender->isModified()) {
        double value = 0.0;
        try {
            value = TextToFloat(sender->text());
        } catch (const EConvertError&) {
            // On text that is not a number the table keeps its value, every field shows its stored
            // value again (the typed text is lost) and the focus goes back to this field.
            app_.Messages().ShowMessage(MsgKind::Warning, kNotANumber, MsgButtons::Ok);
            refreshMeParCalibrate();
            sender->setFocus();
            return;
        }
        // Typing "0.50" over a stored 0.5 parses to the same number, so ParamsModified stays as it
        // was.
        if (value != m.par[idx].value) {
            m.par[idx].value = value;
            // The value now differs from the file's; leaving the program asks before it is
            // lost.
            m.ParamsModified = true;
        }
    }
    // The field then shows the stored value in the display's number format.
    refreshMeParCalibrate();
}

void TCalibratePanel::refreshMeParCalibrate() {
    const DesktopSession& m = app_.session();
    for (int k = 1; k <= kSlots; ++k) {
        if (!SlotHasParameter(k)) continue;
        const int idx = GetArrayIndex(vtParameter, Label(k)->text().toStdString());
        Field(k)->setText(ShowNumber(m.par[idx].value));
        // A long value (a fitted one) shows its leading digits.
        Field(k)->setCursorPosition(0);
    }
}

void TCalibratePanel::BtnRunCalibrateClick() {
    TDlgReload* reload = ReloadDialogOf(app_);
    if (!reload) throw Exception("The reload dialog is not available.");
    // A reload that fails stops here, before the run.
    reload->OKBtnClick();
    // A failed run reports itself and returns; its rows are shown all the same.
    app_.Runs->Trigger();
    // The table is loaded after the run, so it shows that run's rows.
    display_.LoadOutputTable();
}

TFmFit& TCalibratePanel::FitDialog() {
    // Made on the first Fit and kept with the panel, so later Fits reopen the same dialog.
    if (!fit_) fit_ = std::make_unique<TFmFit>(app_, display_, *this);
    return *fit_;
}

void TCalibratePanel::BtnFitClick() {
    // The slots' fields hold what was typed last; the fit starts from the table's values.
    refreshMeParCalibrate();
    FitDialog().exec();
}

void TCalibratePanel::cbParamsClick() {
    // Without a reload dialog, the box changes only here.
    if (TDlgReload* reload = ReloadDialogOf(app_))
        reload->CbParams->setChecked(cbParams->isChecked());
}

void TCalibratePanel::cbStateClick() {
    if (TDlgReload* reload = ReloadDialogOf(app_))
        reload->CbState->setChecked(cbState->isChecked());
}

}  // namespace tesmo
