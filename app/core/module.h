#pragma once

namespace qr {

/// Version of the application module, as shown on the home screen.
const char* moduleVersion();

}  // namespace qr
