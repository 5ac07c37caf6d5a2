#include "ui/reloaddlg.h"
#include "ui/placement.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "fileio/paramfile.h"
#include "model/exceptions.h"
#include "ui/aboutbox.h"
#include "ui/calibrate.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"

namespace tesmo {

namespace {

// Each line is a paragraph of its own, wrapped to the memo's width; the trailing blanks are
// the program's own.
const char* const kDirections[] = {
    "Choose which items to reload from the parameter file.  ",
    "Changes to parameters or state variables which ",
    "haven't been saved will be lost when you reload.",
};

const char* const kNoParameterFile = "Invalid parameter file. No values reloaded.";

}  // namespace

TDlgReload* ReloadDialogOf(DesktopApp& app) {
    return dynamic_cast<TDlgReload*>(app.DlgReload.get());
}

TDlgReload::TDlgReload(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("DlgReload"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    MoDirections = PlainMemo(QStringLiteral("MoDirections"), Bevel1);
    MoDirections->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QStringList lines;
    for (const char* line : kDirections)
        lines << QString::fromLatin1(line);
    MoDirections->setPlainText(lines.join(QLatin1Char('\n')));
    QPalette memo = MoDirections->palette();
    memo.setColor(QPalette::Base, memo.color(QPalette::Button));
    memo.setColor(QPalette::Text, Qt::black);
    MoDirections->setPalette(memo);
    MoDirections->setFixedWidth(262);
    // Room for the three lines as they wrap in the platform's font, at least the classic 57.
    const int wrappedLines = 6;
    MoDirections->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MoDirections->setFixedHeight(
        4 + std::max(57, wrappedLines * MoDirections->fontMetrics().lineSpacing() +
                             2 * static_cast<int>(MoDirections->document()->documentMargin())));
    MoDirections->setFocusPolicy(Qt::NoFocus);

    CbParams = new QCheckBox(QStringLiteral("Parameters"), Bevel1);
    CbParams->setObjectName(QStringLiteral("CbParams"));
    CbParams->setChecked(true);
    CbState = new QCheckBox(QStringLiteral("State Variables"), Bevel1);
    CbState->setObjectName(QStringLiteral("CbState"));
    CbState->setChecked(true);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    for (QPushButton* b : {OKBtn, CancelBtn})
        b->setMinimumSize(75, 25);

    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(15, 0, 0, 0);
    boxes->addWidget(CbParams);
    boxes->addSpacing(40);
    boxes->addWidget(CbState);
    boxes->addStretch(1);
    auto* inside = new QVBoxLayout(Bevel1);
    inside->setContentsMargins(16, 8, 16, 12);
    inside->setSpacing(10);
    inside->addWidget(MoDirections, 0, Qt::AlignHCenter);
    inside->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addSpacing(5);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(8, 8, 8, 14);
    all->setSpacing(11);
    all->addWidget(Bevel1, 1);
    all->addLayout(buttons);
    setMinimumSize(313, 179);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The dialog closes with OK whether or not the reload succeeds; a failure is shown as an
    // error and leaves every value as it was.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        accept();
        Guarded(app_.Messages(), [this] { OKBtnClick(); });
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Toggled rather than clicked, so that a box set from the calibration panel passes on too;
    // setting a box to the state it has already stops the exchange.
    connect(CbParams, &QCheckBox::toggled, this,
            [this] { Guarded(app_.Messages(), [this] { CbParamsClick(); }); });
    connect(CbState, &QCheckBox::toggled, this,
            [this] { Guarded(app_.Messages(), [this] { CbStateClick(); }); });
}

TDlgReload::~TDlgReload() = default;

void TDlgReload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_) return;
    centred_ = true;
    CentreOnScreen(this);
}

void TDlgReload::OKBtnClick() {
    DesktopSession& m = app_.session();
    // The calibration panel runs this without the main window's check for a named file.
    if (m.ParamFileName.empty()) throw Exception(kNoParameterFile);

    ParameterTable par{};
    statearray stat{};
    double residual = m.Residual;
    // A failure takes nothing from the file, so the tables still differ from it as before.
    ReadParamFile(m.ParamFileName, m.ModelDef.NumParameters, par, m.ModelDef.NumStates, stat,
                  residual);
    const bool modified = m.ParamsModified;
    m.Residual = residual;

    const bool params = CbParams->isChecked();
    const bool states = CbState->isChecked();
    if (states) {
        for (int i = 1; i <= m.ModelDef.NumStates; ++i)
            m.stat[i].value = stat[i].value;
    }
    if (params) {
        for (int i = 1; i <= m.ModelDef.NumParameters; ++i)
            m.par[i].value = par[i].value;
    }
    // Only a reload of both leaves the tables equal to the file; after a partial one the
    // values kept may still be unsaved edits.
    m.ParamsModified = (params && states) ? false : modified;
}

void TDlgReload::CbParamsClick() {
    if (TCalibratePanel* panel = CalibratePanelOf(app_))
        panel->cbParams->setChecked(CbParams->isChecked());
}

void TDlgReload::CbStateClick() {
    if (TCalibratePanel* panel = CalibratePanelOf(app_))
        panel->cbState->setChecked(CbState->isChecked());
}

}  // namespace tesmo
