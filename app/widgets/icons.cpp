/*
 * Draws the icons as strokes on a 24 by 24 grid, in the colour and size asked for. Each icon
 * function passes its strokes to draw, which prepares the pixmap and scales the painter, so the
 * shapes are written once for every size.
 */
#include "widgets/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace qr::icons {

namespace {

// A transparent pixmap of `size` logical pixels at the screen's pixel ratio, with a painter
// whose coordinates run from 0 to 24 whatever the size, like the usual icon grid.
template <typename Draw>
QPixmap draw(int size, Draw&& paint) {
    // Without an application object there is no ratio to ask for, so 1 is used. At a ratio of 2 an
    // icon of size 24 gets 48 pixels a side.
    qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale along with the shapes: at size 48 a width of 1.6 becomes 3.2.
    painter.scale(size / 24.0, size / 24.0);
    paint(painter);
    return pixmap;
}

QPen pen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

QIcon backArrow(const QColor& colour, int size) {
    return QIcon(draw(size, [&](QPainter& p) {
        p.setPen(pen(colour, 2.2));
        // The shaft stops at 4.5, short of the tip at 4, so its round end stays inside the head's
        // corner.
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
    }));
}

QPixmap uploadFile(const QColor& colour, int size) {
    return draw(size, [&](QPainter& p) {
        QPainterPath page;
        page.moveTo(6, 2);
        page.lineTo(14, 2);
        page.lineTo(20, 8);
        page.lineTo(20, 22);
        page.lineTo(4, 22);
        page.lineTo(4, 2);
        page.closeSubpath();
        p.setPen(pen(colour, 1.6));
        p.drawPath(page);
        p.drawPolyline(QPolygonF({QPointF(14, 2), QPointF(14, 8), QPointF(20, 8)}));
        p.drawLine(QPointF(12, 18.5), QPointF(12, 11));
        p.drawPolyline(QPolygonF({QPointF(8.8, 14), QPointF(12, 10.8), QPointF(15.2, 14)}));
    });
}

QPixmap addPhoto(const QColor& colour, int size) {
    return draw(size, [&](QPainter& p) {
        p.setPen(pen(colour, 1.8));
        p.drawRoundedRect(QRectF(2.5, 5, 15, 15), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(4, 18), QPointF(9, 12), QPointF(12, 15), QPointF(14, 13), QPointF(17, 17)}));
        // The plus, centred on (19, 5), overlaps the frame's top right corner.
        p.drawLine(QPointF(19, 2), QPointF(19, 8));
        p.drawLine(QPointF(16, 5), QPointF(22, 5));
    });
}

}  // namespace qr::icons
