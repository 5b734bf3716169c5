#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

#include "core/csv/csv_export.h"
#include "core/csv/csv_row.h"

namespace qr {

/// Reads one CSV export of a test instrument into rows. Every value is stored under the
/// normalised header key first and the header as written second; values are cleaned on the
/// way in (quotes, commas and leading zeros removed). The export is read as csv::ExportText
/// reads it (encodings, separators, quoted fields over line breaks). Stateless.
class CsvParser {
public:
    /// What a reading met besides the rows, for callers that ask.
    struct Details {
        /// The file's line each row starts on, one per row.
        std::vector<qsizetype> rowLines;
        /// How the file was read and what its records held beyond the values.
        csv::ExportNotes notes;
    };

    /// The rows of the file, in file order. A missing file or a file without lines gives no
    /// rows. Throws qr::Error naming the file when it cannot be read or is not text.
    static Rows parseCsv(const QString& path, Details* details = nullptr);
    /// The same, from bytes already in memory; `path` only names them in errors.
    static Rows parseCsvBytes(const QByteArray& bytes, const QString& path,
                              Details* details = nullptr);
};

}  // namespace qr
