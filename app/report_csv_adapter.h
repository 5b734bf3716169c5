#pragma once

#include <QList>
#include <QString>

#include "models/appliance.h"

namespace qr {

/// One record per data row of the CSV file, in row order; a missing file gives none.
/// Read and decoding errors of the CSV reader reach the caller unchanged.
QList<Appliance> parseCsvToAppliances(const QString& path);

}  // namespace qr
