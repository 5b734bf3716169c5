/*
 * Turns the design's sizes and colours into Qt fonts, palettes and style sheets for the other
 * widgets. Labels and pages are coloured through their palettes, buttons through a style sheet
 * whose colours `css` writes out.
 */
#include "widgets/theme.h"

#include <QLabel>
#include <QPushButton>

namespace qr::theme {

QFont font(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
              QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font(pixelSize, weight));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    // The name is set once, so code that changes the text later must renew it, as
    // TitleBar::setTitle does.
    l->setAccessibleName(text);
    return l;
}

// Alpha is written as QColor's 0 to 255, so kAccent becomes "rgba(247, 49, 4, 255)".
QString css(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

void styleButton(QPushButton* button, const QColor& fill, const QColor& textColour, int pixelSize,
                 int radius) {
    // A factor of 115 divides the colour's brightness by 1.15: kAccent's 247 drops to about 215.
    QColor pressed = fill.darker(115);
    // Each arg call fills the lowest markers left, so the calls must keep the order %1 to %6. The
    // focus border is kAccent except on a kAccent fill, where it would not show.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: %3px; font-size: %4px; font-weight: 500; padding: 0 24px; }"
                       "QPushButton:pressed { background: %5; }"
                       "QPushButton:focus { border: 3px solid %6; }")
            .arg(css(fill), css(textColour))
            .arg(radius)
            .arg(pixelSize)
            .arg(css(pressed), fill == kAccent ? QStringLiteral("#7A1800") : css(kAccent)));
}

QPushButton* button(const QString& text, const QColor& fill, const QColor& textColour,
                    int pixelSize, int radius, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    styleButton(b, fill, textColour, pixelSize, radius);
    return b;
}

void whitePage(QWidget* page) {
    // Without this a child widget does not paint its palette's Window colour.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
}

}  // namespace qr::theme
