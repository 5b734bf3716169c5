#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace qr::icons {

// Icons are drawn here rather than taken from the desktop's icon theme, so every machine
// shows the same ones, in the colours the screens ask for.

/// A left-pointing arrow, for the back control of the title bars.
QIcon backArrow(const QColor& colour, int size = 24);
/// A page with an upward arrow: "no files chosen yet".
QPixmap uploadFile(const QColor& colour, int size);
/// A picture with a plus: "add a logo".
QPixmap addPhoto(const QColor& colour, int size);

}  // namespace qr::icons
