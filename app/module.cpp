#include "module.h"

namespace qr {

const char* moduleVersion() { return "4.1.0"; }

}  // namespace qr
