#include "core/module.h"

namespace qr {

// QR_VERSION is the project's version, set once in the top-level CMakeLists.txt.
const char* moduleVersion() {
    return QR_VERSION;
}

}  // namespace qr
