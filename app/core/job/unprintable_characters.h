#pragma once

#include <QList>

#include "core/csv/csv_row.h"
#include "core/job/findings.h"

namespace qr::job {

/// The characters of the values the reports read (the columns of a record's fields) for which
/// `printable` says no font exists, so they print as a replacement mark: one finding per
/// character and export, naming the export, the column, the line of its first value, that
/// value, and how many rows hold it with their first few lines.
QList<Finding> unprintableCharacters(const Rows& rows, const RowPlaces& places,
                                     const PrintableCheck& printable);

}  // namespace qr::job
