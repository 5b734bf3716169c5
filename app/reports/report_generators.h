#pragma once

#include "core/job/save_all.h"

namespace qr {

/// The generate operation of every report, by kind, for Save ALL and the batch command.
const ReportGenerators& reportGenerators();

}  // namespace qr
