#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace qr::bench {

/// Shape of a synthetic instrument export.
///
/// Location counts are after normalisation (trim, collapse runs of white space into one space,
/// lower-case). They are exact for the rows whose building and room are both non-empty, as long
/// as `rows >= rooms`. On top of those, a small share of rows (about 0.3 % each) carries an empty
/// building with an empty room, or a non-empty building (always the first building) with an empty
/// room. When such rows occur, a count that includes empty texts sees one more building ("") and
/// up to two more pairs: ("", "") and (first building, ""). Empty-location rows are only placed
/// where they do not stop every pair from appearing, so with `rows == rooms` there are none.
struct ExportOptions {
    int rows = 100000;
    int buildings = 40;  // distinct buildings (normalised)
    int rooms = 600;     // distinct building+room pairs in total
    int testers = 5;
    quint32 seed = 1;
    bool crlf = false;  // line ends CRLF instead of LF
};

/// The whole export, UTF-8 without a byte-order mark: one header line, then `rows` lines, each
/// ending in LF (or CRLF). The same options always give the same bytes.
/// Throws std::invalid_argument when rows < 0, buildings < 1, rooms < buildings or testers < 1.
QByteArray generateExport(const ExportOptions& options);

/// Writes generateExport(options) to `path`, replacing the file atomically.
/// Throws std::invalid_argument as generateExport does, std::runtime_error when writing fails.
void writeExport(const QString& path, const ExportOptions& options);

}  // namespace qr::bench
