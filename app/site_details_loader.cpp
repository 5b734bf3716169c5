/*
 * Copies five values from the shared key-value store into a new SiteDetails; a value the store
 * lacks leaves its field empty, so a partly filled store still works.
 */
#include "site_details_loader.h"

#include "platform/key_value_store.h"

namespace qr {

SiteDetails loadSavedSiteDetails() {
    auto store = platform::KeyValueStore::shared();
    auto read = [&](const char* key) {
        return store->get(QString::fromLatin1(key)).value_or(QString());
    };
    SiteDetails details;
    details.siteName = read("site_last_name");
    details.address = read("site_last_address");
    details.phone = read("site_last_phone");
    details.email = read("site_last_email");
    details.tester = read("site_last_tester");
    return details;
}

}  // namespace qr
