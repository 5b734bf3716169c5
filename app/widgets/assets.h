#pragma once

#include <QPixmap>
#include <QString>

namespace qr::assets {

/// The application logo shown at the top of the screens.
inline const QString kLogo = QStringLiteral(":/assets/images/quorvane_logo.png");
/// The decorative picture behind the home screen.
inline const QString kBackground = QStringLiteral(":/assets/images/background.png");

/// A picture delivered with the program, loaded once. The pictures are compiled into the
/// module, so a missing one is a build fault: it throws qr::Error naming the picture.
const QPixmap& picture(const QString& path);

/// `picture(path)` scaled smoothly to `height` logical pixels, proportions kept, sharp on
/// high-density screens.
QPixmap pictureOfHeight(const QString& path, int height);

}  // namespace qr::assets
