#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qr {

/// One service the module needs from the platform, set up at start.
struct PlatformService {
    QString name;
    /// Sets the service up; throws when it cannot.
    std::function<void()> start;
};

/// The services in the order they are set up: device information, file dialogs, the
/// standard folders, the key-value store. (Opening a folder or link needs no set-up: the
/// desktop's own handlers do it.)
QList<PlatformService> platformServices();

/// Sets each service up on its own. One that fails is written to `log` as one line, and start-
/// up goes on with the next: the user sees nothing, the developer sees which one it was.
void registerPlatformServices(const QList<PlatformService>& services,
                              const std::function<void(const QString&)>& log);

}  // namespace qr
