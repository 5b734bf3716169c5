#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace qr::theme {

/// The brand orange-red: primary buttons, back arrows, focused fields.
inline const QColor kAccent(0xF7, 0x31, 0x04);

/// A font of `pixelSize` and `weight`, so sizes match the design whatever the screen's DPI.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

/// A text label of the given size, weight and colour; its accessible name is its text.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
              QWidget* parent = nullptr);

/// A filled push button with rounded corners; its accessible name is its text.
QPushButton* button(const QString& text, const QColor& fill, const QColor& textColour,
                    int pixelSize, int radius, QWidget* parent = nullptr);
/// Restyles a button made by `button` (the picker's main button changes colour).
void styleButton(QPushButton* button, const QColor& fill, const QColor& textColour, int pixelSize,
                 int radius);

/// The CSS form "rgba(r, g, b, a)" of a colour, for style sheets.
QString css(const QColor& colour);

/// Gives `page` the white background every screen has.
void whitePage(QWidget* page);

}  // namespace qr::theme
