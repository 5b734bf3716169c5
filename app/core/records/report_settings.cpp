/*
 * Collects the company details and logo for the report headers. `load` reads the logo file first,
 * then hands its bytes and the shared store to `fromStore`, which looks up the three texts.
 */
#include "core/records/report_settings.h"

#include "platform/documents_folder.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"

namespace qr {

QString ReportSettings::logoPath() {
    return logoPathIn(platform::documentsPath());
}

ReportSettings ReportSettings::load() {
    // With no logo file this stays empty and the settings simply carry no logo; that is not an
    // error.
    std::optional<QByteArray> logo = fileio::readIfExists(logoPath());
    return fromStore(*platform::KeyValueStore::shared(), std::move(logo));
}

ReportSettings ReportSettings::fromStore(const platform::KeyValueStore& store,
                                         std::optional<QByteArray> logoBytes) {
    ReportSettings settings;
    settings.logoBytes = std::move(logoBytes);
    settings.companyName = store.get(kCompanyNameKey).value_or(QString());
    settings.emailAddress = store.get(kEmailAddressKey).value_or(QString());
    settings.phoneNumber = store.get(kPhoneNumberKey).value_or(QString());
    return settings;
}

}  // namespace qr
