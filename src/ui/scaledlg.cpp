/*
 * A modal dialog that sets one axis of the output chart, the x axis when the display's DefiningX
 * is set and the y axis otherwise. Each time it is shown, FormShow reads that axis's type, range,
 * increment and automatic flag into the controls. The axis type is applied as soon as the focus
 * leaves the pair of radio buttons, and OK applies it again if the chart still differs. OK then
 * applies either automatic scaling or the typed range. Every handler runs through Guarded with the
 * application's message service, and the display is looked up afresh on each call through
 * Display().
 */
#include "ui/scaledlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/exceptions.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/exitwatch.h"
#include "ui/localenumbers.h"

namespace tesmo {

namespace {

// The field gets the asked width or, if wider, the width of the sample text plus 12 pixels, so a
// larger platform font widens the field instead of clipping the number.
QLineEdit* ScaleField(const QString& name, int width, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    // Room for a six-digit value in the platform's font.
    field->setFixedWidth(
        std::max(width, field->fontMetrics().horizontalAdvance(QStringLiteral("-0.0001234")) + 12));
    return field;
}

QLabel* ScaleLabel(const QString& name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// A null parent makes the dialog a top-level window; the fixed size is set after the layout is
// built, so the layout cannot grow the dialog.
TDlgScale::TDlgScale(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("DlgScale"));
    BuildControls();
    setFixedSize(313, 198);
}

TDlgScale::~TDlgScale() = default;

void TDlgScale::BuildControls() {
    RGAxisType = new QGroupBox(QStringLiteral("Axis Type"), this);
    RGAxisType->setObjectName(QStringLiteral("RGAxisType"));
    RbLinear = new QRadioButton(QStringLiteral("Li&near"), RGAxisType);
    RbLinear->setObjectName(QStringLiteral("RbLinear"));
    RbLogarithmic = new QRadioButton(QStringLiteral("Lo&garithmic"), RGAxisType);
    RbLogarithmic->setObjectName(QStringLiteral("RbLogarithmic"));
    // Only a starting state; FormShow sets the true type from the chart every time the dialog is
    // shown.
    RbLinear->setChecked(true);
    auto* types = new QHBoxLayout(RGAxisType);
    types->setContentsMargins(10, 2, 10, 2);
    types->addWidget(RbLinear, 1);
    types->addWidget(RbLogarithmic, 1);

    LblScale = new QLabel(QStringLiteral("Scale"), this);
    LblScale->setObjectName(QStringLiteral("LblScale"));
    EdMinValue = ScaleField(QStringLiteral("EdMinValue"), 57, this);
    EdMaxValue = ScaleField(QStringLiteral("EdMaxValue"), 57, this);
    EdIncrem = ScaleField(QStringLiteral("EdIncrem"), 65, this);
    LblMin = ScaleLabel(QStringLiteral("LblMin"), QStringLiteral("&Minimum"), EdMinValue, this);
    LblMax = ScaleLabel(QStringLiteral("LblMax"), QStringLiteral("Ma&ximum"), EdMaxValue, this);
    LblIncrem =
        ScaleLabel(QStringLiteral("LblIncrem"), QStringLiteral("&Increment"), EdIncrem, this);
    // The increment row is hidden but still filled by FormShow and read by OKBtnClick, so its text
    // must stay a valid number.
    LblIncrem->hide();
    EdIncrem->hide();
    CBAuto = new QCheckBox(QStringLiteral("&Auto Scale"), this);
    CBAuto->setObjectName(QStringLiteral("CBAuto"));

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    for (QPushButton* b : {OKBtn, CancelBtn})
        b->setFixedSize(75, 25);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(LblMin, 0, 0);
    fields->addWidget(EdMinValue, 0, 1);
    fields->addWidget(LblIncrem, 0, 3);
    fields->addWidget(EdIncrem, 0, 4);
    fields->addWidget(LblMax, 1, 0);
    fields->addWidget(EdMaxValue, 1, 1);
    fields->addWidget(CBAuto, 1, 3, 1, 2);
    // Column 2 stretches, which pushes the increment and "Auto Scale" column to the right edge.
    fields->setColumnStretch(2, 1);
    fields->setColumnMinimumWidth(4, 65);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addSpacing(5);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(24, 14, 24, 9);
    all->addWidget(RGAxisType);
    all->addWidget(LblScale, 0, Qt::AlignHCenter);
    all->addLayout(fields);
    all->addStretch(1);
    all->addLayout(buttons);

    IMessageService& messages = app_.Messages();
    // Each field's exit handler gets that field, so EditExit checks only the field that was left.
    for (QLineEdit* field : {EdMinValue, EdMaxValue, EdIncrem})
        ExitWatch::Attach(field, messages, [this, field] { EditExit(field); });
    // The filter goes on the two buttons rather than the group box, because the buttons are what
    // receive and lose the focus.
    RbLinear->installEventFilter(this);
    RbLogarithmic->installEventFilter(this);
    // The button's result stands even when its action fails: the error is shown, the dialog
    // closes and the axis keeps its settings.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        Guarded(app_.Messages(), [this] { OKBtnClick(); });
        // The dialog is accepted even after a failed OKBtnClick. Any settings applied before the
        // failure stay applied.
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// No display is cached: a display closed since the last call makes this throw, and the handler's
// Guarded reports the error.
TFmDisplayData& TDlgScale::Display() const {
    TFmDisplayData* display = DisplayOf(app_);
    if (!display) throw Exception("The output display is not available.");
    return *display;
}

void TDlgScale::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded(app_.Messages(), [this] { FormShow(); });
}

void TDlgScale::FormShow() {
    TFmDisplayData& display = Display();
    OutputChart& chart = *display.ChOutput;
    const ChartAxis axis = display.DefiningX ? ChartAxis::X : ChartAxis::Y;
    setWindowTitle(display.DefiningX ? QStringLiteral("Independent Axis")
                                     : QStringLiteral("Dependent Axis"));
    if (chart.AxisLogarithmic(axis)) {
        RbLogarithmic->setChecked(true);
    } else {
        RbLinear->setChecked(true);
    }
    // Only for the x axis is the automatic range recomputed before the range is read into the
    // fields.
    if (axis == ChartAxis::X) chart.RecomputeAutomaticRange();
    const QCPRange range = chart.Axis(axis)->range();
    EdMinValue->setText(ShowNumber(range.lower));
    EdMaxValue->setText(ShowNumber(range.upper));
    EdIncrem->setText(ShowNumber(chart.AxisIncrement(axis)));
    // The start of a long number (its sign and whole part) is what must be seen.
    for (QLineEdit* field : {EdMinValue, EdMaxValue, EdIncrem}) {
        // A clear modified flag means that only later typing makes EditExit turn automatic scaling
        // off.
        field->setModified(false);
        field->setCursorPosition(0);
    }
    CBAuto->setChecked(chart.AxisAutomatic(axis));
}

void TDlgScale::EditExit(QLineEdit* field) {
    // Typing "10" into Minimum and leaving it unticks "Auto Scale". Tabbing through a field
    // without typing leaves it ticked.
    if (field->isModified()) CBAuto->setChecked(false);
}

void TDlgScale::RGAxisTypeExit() {
    TFmDisplayData& display = Display();
    display.SetAxisLogarithmic(display.DefiningX ? ChartAxis::X : ChartAxis::Y,
                               RbLogarithmic->isChecked());
}

void TDlgScale::OKBtnClick() {
    TFmDisplayData& display = Display();
    const ChartAxis axis = display.DefiningX ? ChartAxis::X : ChartAxis::Y;
    // The type as the buttons show it, however it was chosen (Alt+G and Alt+O leave the focus
    // on the buttons, so their exit never came).
    if (display.ChOutput->AxisLogarithmic(axis) != RbLogarithmic->isChecked())
        display.SetAxisLogarithmic(axis, RbLogarithmic->isChecked());
    // With "Auto Scale" ticked, the typed range is neither read nor checked.
    if (CBAuto->isChecked()) {
        display.ScaleAxis(axis, true);
        return;
    }
    // The type change above has already been applied when a text here fails to convert, so a bad
    // number does not undo it.
    const double min = TextToFloat(EdMinValue->text());
    const double max = TextToFloat(EdMaxValue->text());
    const double increment = TextToFloat(EdIncrem->text());
    display.ScaleAxis(axis, false, min, max, increment);
}

// The two buttons are one control: moving between them does not leave it.
bool TDlgScale::eventFilter(QObject* watched, QEvent* event) {
    // The type is applied only when the focus moves to another control of this dialog. Losing the
    // focus to another window or to a popup does not count as leaving, and neither does moving to
    // the other radio button.
    if (event->type() == QEvent::FocusOut && (watched == RbLinear || watched == RbLogarithmic)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            next != RbLinear && next != RbLogarithmic)
            Guarded(app_.Messages(), [this] { RGAxisTypeExit(); });
    }
    // The event is only watched, never consumed, so the buttons still get their normal focus
    // handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tesmo
