#pragma once

#include "models/site_details.h"

namespace qr {

/// The site details stored under the "site_last_" keys, as typed (not trimmed); missing keys
/// read as empty texts. Read afresh on every call.
SiteDetails loadSavedSiteDetails();

}  // namespace qr
