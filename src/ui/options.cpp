/*
 * The options dialog, built in code as three tab pages of named widgets, with each control wired
 * to a handler. Small helpers (Named, Field, Label, IndentedRow) make and name the widgets and
 * rows. The constructor builds the pages, sets the unit labels from the session's
 * ModelDef.TimeUnit and copies the session's RunOptions into defaults_ and opening_. Only after
 * that does it connect the handlers, so the setChecked calls made while building run no handler.
 * Check boxes, radio buttons and buttons reach their handlers through Guarded; line edits reach
 * theirs through ExitWatch when the user leaves the field. Every show event runs FormShow.
 */
#include "ui/options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/exitwatch.h"
#include "ui/mainform.h"

namespace tesmo {

namespace {

// Returns the same pointer with its own type, so a widget can be made, named and assigned in one
// expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Every line edit gets a fixed width, 60 pixels unless another width is passed.
QLineEdit* Field(const char* name, QWidget* parent, int width = 60) {
    auto* field = Named(new QLineEdit(parent), name);
    field->setFixedWidth(width);
    return field;
}

// With a buddy, the label's & mnemonic moves focus to that field. A label made with empty text,
// such as the unit labels, gets its text later in the constructor.
QLabel* Label(const char* name, const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
    auto* label = Named(new QLabel(text, parent), name);
    if (buddy) label->setBuddy(buddy);
    return label;
}

// The trailing stretch keeps the widgets packed to the left. The row has no parent; the caller's
// addLayout takes it over.
QHBoxLayout* IndentedRow(std::initializer_list<QWidget*> widgets, int indent = 0) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    if (indent > 0) row->addSpacing(indent);
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

}  // namespace

// The Build functions assign the label members, so they must run before the time-unit labels are
// set further down.
TFmOptions::TFmOptions(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("FmOptions"));
    setWindowTitle(QStringLiteral("Run and Output Options"));

    PageControl = Named(new QTabWidget(this), "PageControl");
    TsRunOptions = BuildRunPage();
    TsOutputOptions = BuildOutputPage();
    TsTimeSteps = BuildTimeStepPage();
    PageControl->addTab(TsRunOptions, QStringLiteral("Run Options"));
    PageControl->addTab(TsOutputOptions, QStringLiteral("Output Options"));
    PageControl->addTab(TsTimeSteps, QStringLiteral("Time Steps"));

    BtnDefaults = Named(new QPushButton(QStringLiteral("De&faults"), this), "BtnDefaults");
    BtnOK = Named(new QPushButton(QStringLiteral("&OK"), this), "BtnOK");
    BtnCancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "BtnCancel");
    BtnOK->setDefault(true);
    // With auto-default off, a focused button does not become the default, so Enter keeps pressing
    // OK.
    for (QPushButton* b : {BtnDefaults, BtnOK, BtnCancel})
        b->setAutoDefault(false);
    BtnOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnDefaults);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(PageControl);
    all->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // The unit labels need the model's time unit, which is why the model is defined first.
    const QString unit = QString::fromStdString(app_.session().ModelDef.TimeUnit);
    for (QLabel* l : {LblTimeUnit1, LblTimeUnit2, LblTimeUnit4, LblTimeUnit5})
        l->setText(unit);
    // With unit "days" this reads "days, beginning on days", between the output step field and the
    // offset field.
    LblTimeUnit3->setText(unit + QStringLiteral(", beginning on ") + unit);

    // Both copies start as the session's options at construction.
    defaults_ = app_.session().RunOptions;
    opening_ = defaults_;
    // Must come after the Build functions, whose setChecked calls would otherwise run handlers on
    // a half-built dialog.
    ConnectHandlers();
}

TFmOptions::~TFmOptions() = default;

QWidget* TFmOptions::BuildRunPage() {
    auto* page = Named(new QWidget, "TsRunOptions");
    RbNormalRun = Named(new QRadioButton(QStringLiteral("&Normal Run"), page), "RbNormalRun");
    RbSpecialRun =
        Named(new QRadioButton(QStringLiteral("&Special Run (Select options below)"), page),
              "RbSpecialRun");
    // Parented to the page and exclusive, so exactly one of the two run kinds is checked.
    auto* runKind = new QButtonGroup(page);
    runKind->addButton(RbNormalRun);
    runKind->addButton(RbSpecialRun);
    RbNormalRun->setChecked(true);

    CbRepeatDrivers =
        Named(new QCheckBox(QStringLiteral("Repeat &drivers every "), page), "CbRepeatDrivers");
    EdRepeatDriveTime = Field("EdRepeatDriveTime", page);
    LblTimeUnit2 = Label("LblTimeUnit2", {}, page);
    CbResetStates =
        Named(new QCheckBox(QStringLiteral("&Reset selected state variables every "), page),
              "CbResetStates");
    EdResetStateTime = Field("EdResetStateTime", page);
    LblTimeUnit1 = Label("LblTimeUnit1", {}, page);
    BtnOpenStates =
        Named(new QPushButton(QStringLiteral("&Choose state variables to reset..."), page),
              "BtnOpenStates");
    BtnOpenStates->setAutoDefault(false);
    CbRuntoSS = Named(new QCheckBox(QStringLiteral("Run to S&teady State."), page), "CbRuntoSS");
    EdSSCriteria = Field("EdSSCriteria", page);
    LblSSCriteria = Label("LblSSCriteria", QStringLiteral("&Percent error at steady state"), page,
                          EdSSCriteria);
    EdSSTime = Field("EdSSTime", page);
    LblSSTime = Label("LblSSTime", QStringLiteral("T&ime to check steady state"), page, EdSSTime);

    // The special-run options, indented under their radio button, fields in one column.
    auto* special = new QGridLayout;
    // Indents the special-run block 24 pixels. Check boxes span columns 0 and 1, while their
    // sub-items start in column 1, which column 0's minimum width of 20 indents under them.
    special->setContentsMargins(24, 0, 0, 0);
    special->setHorizontalSpacing(6);
    special->addWidget(CbRepeatDrivers, 0, 0, 1, 2);
    special->addWidget(EdRepeatDriveTime, 0, 2);
    special->addWidget(LblTimeUnit2, 0, 3);
    special->addWidget(CbResetStates, 1, 0, 1, 2);
    special->addWidget(EdResetStateTime, 1, 2);
    special->addWidget(LblTimeUnit1, 1, 3);
    special->addWidget(BtnOpenStates, 2, 1, Qt::AlignLeft);
    special->addWidget(CbRuntoSS, 3, 0, 1, 2);
    special->addWidget(LblSSCriteria, 4, 1);
    special->addWidget(EdSSCriteria, 4, 2);
    special->addWidget(LblSSTime, 5, 1);
    special->addWidget(EdSSTime, 5, 2);
    special->setColumnMinimumWidth(0, 20);
    // The empty column 4 takes the spare width, keeping the grid to the left.
    special->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(RbNormalRun);
    layout->addWidget(RbSpecialRun);
    layout->addLayout(special);
    layout->addStretch(1);
    return page;
}

QWidget* TFmOptions::BuildOutputPage() {
    auto* page = Named(new QWidget, "TsOutputOptions");
    RbOutputIntervals =
        Named(new QRadioButton(QStringLiteral("O&utput every "), page), "RbOutputIntervals");
    EdOutputTimeStep = Field("EdOutputTimeStep", page);
    LblTimeUnit3 = Label("LblTimeUnit3", {}, page);
    EdOutputOffset = Field("EdOutputOffset", page);
    RbOutEndofRunOnly = Named(new QRadioButton(QStringLiteral("Output &end of run only"), page),
                              "RbOutEndofRunOnly");
    // Both pairs of radio buttons share one page, so these groups are needed. Without them, Qt's
    // auto-exclusivity among siblings would make all four radio buttons one set.
    auto* outputKind = new QButtonGroup(page);
    outputKind->addButton(RbOutputIntervals);
    outputKind->addButton(RbOutEndofRunOnly);
    RbOutputIntervals->setChecked(true);

    CbAppendOutput =
        Named(new QCheckBox(QStringLiteral("&Append subsequent runs to output file"), page),
              "CbAppendOutput");
    RbUseRunTime =
        Named(new QRadioButton(QStringLiteral("Use actual &run time as drive time"), page),
              "RbUseRunTime");
    RbUseSpecifiedTime =
        Named(new QRadioButton(QStringLiteral("&Initial drive time"), page), "RbUseSpecifiedTime");
    EdInitialdrivetime = Field("EdInitialdrivetime", page);
    LblInitialDriveTime =
        Label("LblInitialDriveTime", QStringLiteral("&equals"), page, EdInitialdrivetime);
    auto* driveKind = new QButtonGroup(page);
    driveKind->addButton(RbUseRunTime);
    driveKind->addButton(RbUseSpecifiedTime);
    RbUseRunTime->setChecked(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(
        IndentedRow({RbOutputIntervals, EdOutputTimeStep, LblTimeUnit3, EdOutputOffset}));
    layout->addWidget(RbOutEndofRunOnly);
    layout->addSpacing(10);
    layout->addWidget(CbAppendOutput);
    layout->addLayout(IndentedRow({RbUseRunTime}, 24));
    layout->addLayout(
        IndentedRow({RbUseSpecifiedTime, LblInitialDriveTime, EdInitialdrivetime}, 24));
    layout->addStretch(1);
    return page;
}

QWidget* TFmOptions::BuildTimeStepPage() {
    auto* page = Named(new QWidget, "TsTimeSteps");
    METimeStep = Field("METimeStep", page);
    // At most five characters; the field starts at "1", as does the discrete step below.
    METimeStep->setMaxLength(5);
    METimeStep->setText(QStringLiteral("1"));
    LblTimeStep = Label("LblTimeStep", QStringLiteral("&Integrator Time Step"), page, METimeStep);
    LblTimeUnit4 = Label("LblTimeUnit4", {}, page);
    MEDiscreteStep = Field("MEDiscreteStep", page);
    MEDiscreteStep->setMaxLength(5);
    MEDiscreteStep->setText(QStringLiteral("1"));
    // No buddy is set, so focus does not follow this label to its field.
    LblDiscreteStep = Label("LblDiscreteStep", QStringLiteral("Discrete Time Step"), page);
    LblTimeUnit5 = Label("LblTimeUnit5", {}, page);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(LblTimeStep, 0, 0);
    grid->addWidget(METimeStep, 0, 1);
    grid->addWidget(LblTimeUnit4, 0, 2);
    grid->addWidget(LblDiscreteStep, 1, 0);
    grid->addWidget(MEDiscreteStep, 1, 1);
    grid->addWidget(LblTimeUnit5, 1, 2);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addSpacing(10);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// Each helper takes a member-function pointer and wraps the call so that an exception from the
// handler goes to the message service.
void TFmOptions::ConnectHandlers() {
    IMessageService* messages = &app_.Messages();
    // A check box or radio button runs its handler whenever its state changes, whether the
    // user clicked it or the dialog set it; a radio button only when it becomes checked.
    auto onCheck = [this, messages](QCheckBox* box, void (TFmOptions::*handler)()) {
        connect(box, &QCheckBox::toggled, this,
                [this, messages, handler] { Guarded(*messages, [&] { (this->*handler)(); }); });
    };
    auto onRadio = [this, messages](QRadioButton* button, void (TFmOptions::*handler)()) {
        // The unchecked partner also emits toggled, with false, and is ignored. Because both
        // buttons of a pair share one handler, it runs once for each switch.
        connect(button, &QRadioButton::toggled, this, [this, messages, handler](bool on) {
            if (on) Guarded(*messages, [&] { (this->*handler)(); });
        });
    };
    auto onExit = [this, messages](QLineEdit* field, void (TFmOptions::*handler)()) {
        // Field exits are handed to ExitWatch with the message service instead of being wrapped in
        // Guarded here.
        ExitWatch::Attach(field, *messages, [this, handler] { (this->*handler)(); });
    };
    auto onClick = [this, messages](QPushButton* button, void (TFmOptions::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, messages, handler] { Guarded(*messages, [&] { (this->*handler)(); }); });
    };

    onRadio(RbNormalRun, &TFmOptions::RbNormalRunClick);
    // Both run-kind buttons route to the same handler, as do the output and drive-time pairs
    // below.
    onRadio(RbSpecialRun, &TFmOptions::RbNormalRunClick);
    onCheck(CbRepeatDrivers, &TFmOptions::CbRepeatDriversClick);
    onCheck(CbResetStates, &TFmOptions::CbResetStatesClick);
    onCheck(CbRuntoSS, &TFmOptions::CbRuntoSSClick);
    // Lets eventFilter see key releases on the steady-state box.
    CbRuntoSS->installEventFilter(this);
    onExit(EdRepeatDriveTime, &TFmOptions::EdRepeatDriveTimeExit);
    onExit(EdResetStateTime, &TFmOptions::EdResetStateTimeExit);
    onExit(EdSSCriteria, &TFmOptions::EdSSCriteriaExit);
    onExit(EdSSTime, &TFmOptions::EdSSTimeExit);
    onRadio(RbOutputIntervals, &TFmOptions::RbOutputIntervalsClick);
    onRadio(RbOutEndofRunOnly, &TFmOptions::RbOutputIntervalsClick);
    onExit(EdOutputTimeStep, &TFmOptions::EdOutputTimeStepExit);
    onExit(EdOutputOffset, &TFmOptions::EdOutputOffsetExit);
    onCheck(CbAppendOutput, &TFmOptions::CbAppendOutputClick);
    onRadio(RbUseRunTime, &TFmOptions::RbUseRunTimeClick);
    onRadio(RbUseSpecifiedTime, &TFmOptions::RbUseRunTimeClick);
    onExit(EdInitialdrivetime, &TFmOptions::EdInitialdrivetimeExit);
    onExit(METimeStep, &TFmOptions::METimeStepExit);
    onExit(MEDiscreteStep, &TFmOptions::MEDiscreteStepExit);
    onClick(BtnOpenStates, &TFmOptions::BtnOpenStatesClick);
    onClick(BtnDefaults, &TFmOptions::BtnDefaultsClick);
    onClick(BtnOK, &TFmOptions::BtnOKClick);
    onClick(BtnCancel, &TFmOptions::BtnCancelClick);
}

void TFmOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show event, spontaneous or not, so FormShow repeats even when the window is
    // only restored.
    Guarded(app_.Messages(), [this] { FormShow(); });
}

bool TFmOptions::eventFilter(QObject* watched, QEvent* event) {
    // Any key on the steady-state box takes its state, as a click does.
    if (watched == CbRuntoSS && event->type() == QEvent::KeyRelease) {
        Guarded(app_.Messages(), [this] { CbRuntoSSClick(); });
    }
    // The event is passed on to QDialog::eventFilter and is not consumed here, so the box still
    // gets the key.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tesmo
