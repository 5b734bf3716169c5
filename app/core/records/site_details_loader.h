#pragma once

#include "core/records/site_details.h"

namespace qr {

namespace platform {
class KeyValueStore;
}

/// The site details stored under the "site_last_" keys, as typed (not trimmed); missing keys
/// read as empty texts. Read afresh on every call.
SiteDetails loadSavedSiteDetails();
/// The same details as `store` holds them.
SiteDetails loadSavedSiteDetails(const platform::KeyValueStore& store);

}  // namespace qr
