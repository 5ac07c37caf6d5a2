/*
 * Builds the error window on top of the about box. The base's labels that are not needed are
 * hidden, an error memo is added, and everything is laid out in a fixed-size grid. ShowRunError
 * fills the memo and shows the window modally. A left click on the picture is caught by the event
 * filter and handled by Image1Click inside the error guard.
 */
#include "ui/trouble.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/forestpicture.h"

namespace tesmo {

TFmTrouble::TFmTrouble(DesktopApp& app) : TFmAbout(app, OwnLayout{}) {
    setObjectName(QStringLiteral("FmTrouble"));
    setWindowTitle(QStringLiteral("FmTrouble"));

    Image1->setFixedSize(196, 185);
    Image1->setScaledContents(true);
    Image1->setPixmap(ForestScene(196, 185));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    for (QLabel* l : {LblKelvra, LblModel, LblVersion})
        l->hide();
    MoContact->setPlainText(
        QStringLiteral("Having trouble \nparameterizing?\nClick the icon on the left."));
    MoContact->setFixedHeight(72);
    MmError = new QPlainTextEdit(this);
    MmError->setObjectName(QStringLiteral("MmError"));
    MmError->setReadOnly(true);
    QPalette palette = MmError->palette();
    // The memo's base is painted in the palette's Midlight colour instead of the usual base
    // colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
    MmError->setPalette(palette);
    MmError->setFixedSize(190, 72);

    auto* right = new QVBoxLayout;
    right->addWidget(MoContact);
    right->addWidget(BtnOK, 0, Qt::AlignHCenter);
    right->addWidget(MmError);
    right->addWidget(Memo1);
    auto* all = new QGridLayout(this);
    all->setContentsMargins(13, 13, 20, 13);
    all->setHorizontalSpacing(24);
    all->addWidget(Image1, 0, 0, Qt::AlignVCenter);
    all->addLayout(right, 0, 1);
    setFixedSize(448, 280);
}

TFmTrouble::~TFmTrouble() = default;

void TFmTrouble::ShowRunError(const std::string& message) {
    // Cleared first, so that a second call does not add its message to the first.
    MmError->clear();
    MmError->appendPlainText(QString::fromStdString(message));
    Memo1->hide();
    Memo1->setEnabled(false);
    exec();
}

void TFmTrouble::Image1Click() {
    app_.Messages().ShowMessage(MsgKind::Confirmation, "Got milk?", MsgButtons::Ok);
}

bool TFmTrouble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guarded(app_.Messages(), [this] { Image1Click(); });
        // Returning true consumes the release, so the picture label does nothing else with it.
        return true;
    }
    return TFmAbout::eventFilter(watched, event);
}

}  // namespace tesmo
