#include "widgets/assets.h"

#include <QGuiApplication>
#include <QHash>

#include "platform/errors.h"

// The pictures live in a static library, whose resource initialiser the linker would drop;
// registering them by hand keeps them in the module. Q_INIT_RESOURCE must be called outside
// any namespace.
static void registerScreenResources() {
    Q_INIT_RESOURCE(assets);
}

namespace qr::assets {

const QPixmap& picture(const QString& path) {
    static bool registered = (registerScreenResources(), true);
    Q_UNUSED(registered);
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        QPixmap pixmap(path);
        if (pixmap.isNull()) throw Error(path, QStringLiteral("the picture is missing"));
        it = cache.insert(path, pixmap);
    }
    return *it;
}

QPixmap pictureOfHeight(const QString& path, int height) {
    qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap scaled = picture(path).scaledToHeight(qRound(height * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

}  // namespace qr::assets
