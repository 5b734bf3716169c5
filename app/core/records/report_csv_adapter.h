#pragma once

#include <QList>
#include <QString>

#include "core/csv/csv_row.h"
#include "core/records/appliance.h"

namespace qr {

/// One record per data row of the CSV file, in row order; a missing file gives none.
/// Read and decoding errors of the CSV reader reach the caller unchanged.
QList<Appliance> parseCsvToAppliances(const QString& path);

/// One record per row, in row order; each row is released as soon as its record exists.
QList<Appliance> appliancesFromRows(Rows&& rows);
/// One record per row, in row order; the rows are only read, so others may read them too.
QList<Appliance> appliancesFromRows(const Rows& rows);

}  // namespace qr
