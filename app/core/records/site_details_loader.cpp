/*
 * Reads the last-used site details from a key-value store; the overload without a store passes the
 * shared one to the other, so both follow the same rules.
 */
#include "core/records/site_details_loader.h"

#include "platform/key_value_store.h"

namespace qr {

SiteDetails loadSavedSiteDetails() {
    return loadSavedSiteDetails(*platform::KeyValueStore::shared());
}

SiteDetails loadSavedSiteDetails(const platform::KeyValueStore& store) {
    // An absent key becomes an empty text, so callers get a complete record without testing each
    // field.
    auto read = [&](const QString& key) { return store.get(key).value_or(QString()); };
    SiteDetails details;
    details.siteName = read(SiteDetails::kSiteNameKey);
    details.address = read(SiteDetails::kAddressKey);
    details.phone = read(SiteDetails::kPhoneKey);
    details.email = read(SiteDetails::kEmailKey);
    details.tester = read(SiteDetails::kTesterKey);
    return details;
}

}  // namespace qr
