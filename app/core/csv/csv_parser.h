#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/csv/csv_row.h"

namespace qr {

/// Reads one CSV export of a test instrument into rows. Every value is stored under the
/// normalised header key first and the header as written second; values are cleaned on the
/// way in (quotes, commas and leading zeros removed). Stateless.
class CsvParser {
public:
    /// The rows of the file, in file order. A missing file or a file without lines gives no
    /// rows. Throws qr::Error naming the file when it cannot be read or is not valid UTF-8.
    static Rows parseCsv(const QString& path);
    /// The same, from bytes already in memory; `path` only names them in errors.
    static Rows parseCsvBytes(const QByteArray& bytes, const QString& path);
};

}  // namespace qr
