/*
 * Paints the program's pictures into pixmaps with QPainter: a small square icon with one conifer
 * on a mound, and a wider scene of sky, sun, ground and five conifers. Both go through
 * DrawConifer, which draws a trunk and three overlapping triangular tiers whose sizes all scale
 * with the tree's height.
 */
#include "ui/forestpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace tesmo {

namespace {

// A conifer whose trunk stands at (x, groundY), `height` pixels tall.
void DrawConifer(QPainter& p, double x, double groundY, double height, const QColor& green) {
    const double trunkW = height * 0.1;
    const double trunkH = height * 0.18;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 70, 35));
    p.drawRect(QRectF(x - trunkW / 2, groundY - trunkH, trunkW, trunkH));
    p.setBrush(green);
    const double crownH = height - trunkH;
    // Tiers go from the narrowest on top to the widest at the base; at height 100 the tops are
    // 100, 79.5 and 59 pixels above the ground, the bases 54, 36 and 18, and the half widths 20,
    // 28 and 36.
    for (int tier = 0; tier < 3; ++tier) {
        const double top = groundY - height + tier * crownH * 0.25;
        const double base = groundY - trunkH - (2 - tier) * crownH * 0.22;
        const double half = height * (0.2 + 0.08 * tier);
        p.drawPolygon(
            QPolygonF({QPointF(x, top), QPointF(x + half, base), QPointF(x - half, base)}));
    }
}

}  // namespace

QPixmap ForestIcon(int size) {
    QPixmap pixmap(size, size);
    // The icon starts transparent, so only the mound and the tree are opaque.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 200, 120));
    // A flat ellipse for the mound; the tree stands at 0.9 of the size, inside it.
    p.drawEllipse(QRectF(size * 0.05, size * 0.8, size * 0.9, size * 0.18));
    DrawConifer(p, size * 0.5, size * 0.9, size * 0.88, QColor(30, 110, 50));
    return pixmap;
}

QPixmap ForestScene(int width, int height) {
    QPixmap pixmap(width, height);
    // The pixmap is not filled first, since the sky gradient covers every pixel.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(170, 215, 250));
    sky.setColorAt(1.0, QColor(235, 245, 255));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 215, 90));
    p.drawEllipse(QPointF(width * 0.8, height * 0.16), width * 0.07, width * 0.07);

    // The ground begins at 72 % of the height, topped by a grass strip 5 % of the height deep.
    const double ground = height * 0.72;
    p.setBrush(QColor(120, 85, 50));
    p.drawRect(QRectF(0, ground, width, height - ground));
    p.setBrush(QColor(95, 150, 70));
    p.drawRect(QRectF(0, ground, width, height * 0.05));

    // Each tree's position is a fraction of the width and its height a fraction of the scene's
    // height.
    const struct {
        double x, h;
        QColor green;
    } trees[] = {{0.15, 0.45, QColor(40, 120, 60)},
                 {0.35, 0.6, QColor(25, 100, 50)},
                 {0.55, 0.5, QColor(45, 130, 65)},
                 {0.75, 0.62, QColor(20, 90, 45)},
                 {0.92, 0.4, QColor(50, 135, 70)}};
    for (const auto& t : trees)
        DrawConifer(p, width * t.x, ground + 2, height * t.h, t.green);
    return pixmap;
}

}  // namespace tesmo
