/*
 * Puts export text and finding kinds into words for display, and traces a job's row back to its
 * export. A row index is turned into a merged line, and the merge's origins turn that into a file
 * and the file's own line.
 */
#include "core/job/findings.h"

#include <algorithm>

namespace qr::job {

QString visibleText(const QString& text) {
    const auto control = [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    };
    // Text without control characters, the usual case, goes back as it is, without building a
    // second string.
    if (std::none_of(text.cbegin(), text.cend(), control)) return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (QChar c : text) {
        if (control(c)) {
            // Padding to two hex digits keeps each escape the same width: a tab (U+0009) becomes
            // \x09.
            shown += QStringLiteral("\\x%1").arg(QString::number(c.unicode(), 16).toUpper(), 2,
                                                 QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QString quotedValue(const QString& value) {
    return QLatin1Char('"') + visibleText(value) + QLatin1Char('"');
}

QString findingTitle(FindingKind kind) {
    // There is no default case, so a compiler's switch warning can point out a new kind that lacks
    // a title.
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
    // Keeps index 0 valid for file(), since at() falls back to it even when no files were given.
    if (_files.isEmpty()) _files.append(QString());
}

RowPlaces::Place RowPlaces::at(qsizetype row) const {
    const qsizetype merged =
        size_t(row) < _mergedLines.size() ? _mergedLines[size_t(row)] : row + 2;
    const LineOrigins::Origin origin = _origins.at(merged);
    // The index is checked here so that callers can pass the returned file straight to file(),
    // which does no check.
    if (origin.source < 0 || origin.source >= _files.size()) return {0, merged};
    return {origin.source, origin.line};
}

}  // namespace qr::job
