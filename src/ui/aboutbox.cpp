/*
 * Builds the about dialog. The protected constructor calls BuildControls, which creates every
 * control as a child of the dialog without placing any of them. The public constructor then sets
 * the fixed texts and lays the controls out in a fixed-size window. The model name and version are
 * not set at construction: showEvent calls FormShow each time the dialog appears, so they reflect
 * the application's session at that moment.
 */
#include "ui/aboutbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/desktopapp.h"
#include "ui/forestpicture.h"

namespace tesmo {

// The memo's text area is painted with the palette's Base colour, so Base is replaced by the
// Button colour to blend the memo into the window.
QPlainTextEdit* PlainMemo(const QString& name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setBackgroundRole(QPalette::Window);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    memo->setPalette(palette);
    return memo;
}

// The dialog has no Qt parent, so it is top level and its creator must delete it. Windows derived
// from it get the controls from BuildControls but set their own texts and layout, because only the
// public constructor does that.
TFmAbout::TFmAbout(DesktopApp& app, OwnLayout) : QDialog(nullptr), app_(app) {
    BuildControls();
}

TFmAbout::TFmAbout(DesktopApp& app) : TFmAbout(app, OwnLayout{}) {
    setObjectName(QStringLiteral("FmAbout"));
    setWindowTitle(QStringLiteral("About Kelvra Tesmo"));

    LblKelvra->setText(QStringLiteral("Tesmo developers"));
    MoContact->setPlainText(
        QStringLiteral("How to build, run and report problems:\nsee README.md in the source "
                       "folder of this program."));
    Memo1->setPlainText(QStringLiteral(
        "Tesmo is free software: you can redistribute it and/or modify it under the terms of "
        "the GNU General Public License, version 3 or later. It comes with no warranty; see "
        "the file COPYING."));

    // The three labels are stacked, each centred, to the right of the 32-pixel icon. The 32 pixels
    // of spacing on the far right balance the icon, so the text stays centred in the window.
    auto* labels = new QVBoxLayout;
    for (QLabel* l : {LblKelvra, LblModel, LblVersion}) {
        l->setAlignment(Qt::AlignHCenter);
        labels->addWidget(l);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(labels, 1);
    top->addSpacing(32);

    MoContact->setFixedHeight(70);
    Memo1->setFixedHeight(110);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(14, 18, 14, 12);
    all->addLayout(top);
    all->addSpacing(10);
    all->addWidget(MoContact);
    all->addWidget(Memo1);
    all->addWidget(BtnOK, 0, Qt::AlignHCenter);
    // The window cannot be resized, so the two fixed memo heights, the margins and the button must
    // all fit within 333 by 356.
    setFixedSize(333, 356);
}

TFmAbout::~TFmAbout() = default;

void TFmAbout::BuildControls() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ForestIcon(32));
    Image1->setFixedSize(32, 32);
    LblKelvra = new QLabel(this);
    LblKelvra->setObjectName(QStringLiteral("LblKelvra"));
    LblModel = new QLabel(this);
    LblModel->setObjectName(QStringLiteral("LblModel"));
    LblVersion = new QLabel(this);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    MoContact = PlainMemo(QStringLiteral("MoContact"), this);
    Memo1 = PlainMemo(QStringLiteral("Memo1"), this);
    BtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Both the default and the cancel button: Enter and Escape close the box alike.
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFmAbout::FormShow() {
    // The session is read on every show, so a model loaded after the box was created still
    // appears.
    const TModelDef& def = app_.session().ModelDef;
    LblModel->setText(QString::fromStdString(def.ModelName));
    LblVersion->setText(QStringLiteral("Version ") + QString::fromStdString(def.Version));
}

void TFmAbout::showEvent(QShowEvent* event) {
    // The base handler runs first, then the labels are filled.
    QDialog::showEvent(event);
    FormShow();
}

}  // namespace tesmo
