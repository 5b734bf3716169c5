/*
 * Pairs each platform service with a start function, then runs those functions in list order and
 * logs the ones that throw. Throwing is the only way a start function reports failure, so empty
 * answers from Qt are turned into an Error.
 */
#include "widgets/platform_services.h"

#include <QStandardPaths>
#include <QSysInfo>
#include <exception>

#include "platform/errors.h"
#include "platform/key_value_store.h"
#include "widgets/file_dialogs.h"

namespace qr {

// Nothing starts here; the functions run when registerPlatformServices calls them.
QList<PlatformService> platformServices() {
    return {
        {QStringLiteral("device_info"),
         [] {
             if (QSysInfo::productType().isEmpty()) {
                 throw Error(QString(), QStringLiteral("the operating system is unknown"));
             }
         }},
        {QStringLiteral("file_dialogs"), [] { platform::FileDialogs::shared(); }},
        {QStringLiteral("standard_folders"),
         [] {
             if (QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).isEmpty()) {
                 throw Error(QString(), QStringLiteral("no documents folder is known"));
             }
         }},
        {QStringLiteral("key_value_store"), [] { platform::KeyValueStore::shared(); }},
    };
}

void registerPlatformServices(const QList<PlatformService>& services,
                              const std::function<void(const QString&)>& log) {
    for (const PlatformService& service : services) {
        try {
            service.start();
        } catch (const std::exception& error) {
            // Both values go into one arg call, so a percent sign and digit inside the name or the
            // error text is not taken for a placeholder.
            log(QStringLiteral("`%1` threw an error: %2. The application may not work as "
                               "expected until this service is removed from the build's "
                               "dependencies.")
                    .arg(service.name, QString::fromLocal8Bit(error.what())));
        }
    }
}

}  // namespace qr
