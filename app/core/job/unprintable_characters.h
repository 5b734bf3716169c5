#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/csv/csv_row.h"

namespace qr::job {

/// Tells whether the reports have a font for a character (the printing layer knows; the
/// doors hand its answer over).
using PrintableCheck = std::function<bool(char32_t c)>;

/// The characters of the values the reports read (the columns of a record's fields) for which
/// `printable` says no font exists, so they print as a replacement mark: one finding per
/// character, naming `file`, the column, the line of its first value (rows are lines 2 and on),
/// that value, and how many rows hold it with their first few lines.
QStringList unprintableCharacters(const Rows& rows, const QString& file,
                                  const PrintableCheck& printable);

}  // namespace qr::job
