#include "core/job/findings.h"

namespace qr::job {

QString findingTitle(FindingKind kind) {
    switch (kind) {
        case FindingKind::UnclearResult:
            return QStringLiteral("Results that are neither pass nor fail");
        case FindingKind::ColumnsReadAsOne:
            return QStringLiteral("Columns read as one field");
        case FindingKind::UnreadableDate:
            return QStringLiteral("Dates that do not read");
        case FindingKind::RolledOverDate:
            return QStringLiteral("Dates out of range");
        case FindingKind::UnlikelyYear:
            return QStringLiteral("Dates of an unlikely year");
        case FindingKind::MonthFirstDates:
            return QStringLiteral("Dates read month first");
        case FindingKind::SameExportTwice:
            return QStringLiteral("The same export twice");
        case FindingKind::ShortRows:
            return QStringLiteral("Rows with fewer fields than the header");
        case FindingKind::LongRows:
            return QStringLiteral("Values beyond the header");
        case FindingKind::UnprintableCharacter:
            return QStringLiteral("Characters the reports cannot print");
    }
    return QString();
}

RowPlaces::RowPlaces(QStringList files, LineOrigins origins, std::vector<qsizetype> mergedLines)
    : _files(std::move(files)), _origins(std::move(origins)), _mergedLines(std::move(mergedLines)) {
    if (_files.isEmpty()) _files.append(QString());
}

RowPlaces::Place RowPlaces::at(qsizetype row) const {
    const qsizetype merged =
        size_t(row) < _mergedLines.size() ? _mergedLines[size_t(row)] : row + 2;
    const LineOrigins::Origin origin = _origins.at(merged);
    if (origin.source < 0 || origin.source >= _files.size()) return {0, merged};
    return {origin.source, origin.line};
}

}  // namespace qr::job
