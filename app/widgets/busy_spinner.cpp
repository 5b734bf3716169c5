/*
 * Draws a three-quarter arc whose start angle a timer advances, with show and hide events starting
 * and stopping that timer. The button helpers rely on this: they only change the spinner's
 * visibility, and find it again as a child of the button.
 */
#include "widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace qr {

BusySpinner::BusySpinner(const QColor& colour, int size, QWidget* parent)
    : QWidget(parent), _colour(colour), _size(size) {
    setFixedSize(size, size);
    // Lets clicks on the spinner reach the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Working"));
    _timer.setInterval(40);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, about 480 ms at 40 ms each; after 330 the angle
        // wraps to 0.
        _angle = (_angle + 30) % 360;
        update();
    });
}

QSize BusySpinner::sizeHint() const {
    return {_size, _size};
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal pen = qMax(2.0, _size / 9.0);
    painter.setPen(QPen(_colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Insetting by the pen width keeps the thick stroke from being clipped at the widget's edge.
    QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise.
    painter.drawArc(box, -_angle * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _timer.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer.stop();
}

void addButtonSpinner(QPushButton* button) {
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 18, 0);
    inside->addStretch(1);
    auto* spinner = new BusySpinner(Qt::white, 22, button);
    spinner->hide();
    inside->addWidget(spinner);
}

void setButtonBusy(QPushButton* button, bool busy) {
    // A button without a spinner only gets the property.
    if (auto* spinner = button->findChild<BusySpinner*>()) spinner->setVisible(busy);
    button->setProperty("busy", busy);
}

}  // namespace qr
