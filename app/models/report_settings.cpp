/*
 * Gathers the report settings from two places: the logo's bytes from a file in the documents
 * folder, the texts from the key-value store. A missing logo leaves logoBytes unset, and a missing
 * text becomes an empty string.
 */
#include "models/report_settings.h"

#include "platform/documents_folder.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"

namespace qr {

ReportSettings ReportSettings::load() {
    auto store = platform::KeyValueStore::shared();
    QString logoPath = platform::documentsPath() + QLatin1Char('/') + logoFileName();
    ReportSettings settings;
    settings.logoBytes = fileio::readIfExists(logoPath);
    settings.companyName = store->get(QStringLiteral("companyName")).value_or(QString());
    settings.emailAddress = store->get(QStringLiteral("emailAddress")).value_or(QString());
    settings.phoneNumber = store->get(QStringLiteral("phoneNumber")).value_or(QString());
    return settings;
}

}  // namespace qr
