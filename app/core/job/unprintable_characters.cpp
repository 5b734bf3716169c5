#include "core/job/unprintable_characters.h"

#include <QHash>
#include <map>
#include <memory>
#include <vector>

#include "core/records/appliance.h"

namespace qr::job {

namespace {

// Where a character was met: the first value that holds it, and every line.
struct Sighting {
    QString column;
    QString value;
    std::vector<qsizetype> lines;
};

constexpr int kLinesNamed = 5;

// Characters Windows-1252 prints in Helvetica never need a look-up: the visible ASCII and
// Latin-1 ones, and white space.
bool plainlyPrintable(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) || c == u'\t';
}

// The slots of a row table that a record field reads, each once, with the column's name as
// written (the later of the two keys that share a slot).
std::vector<std::pair<int, QString>> readSlots(const Row& row) {
    std::map<int, QString> slots;
    std::map<int, bool> read;
    const auto& table = row.table();
    for (qsizetype k = 0; k < row.size(); ++k) {
        const int slot = table->slotOf(k);
        slots[slot] = row.keyAt(k);
        if (Appliance::readsColumnKey(row.keyAt(k))) read[slot] = true;
    }
    std::vector<std::pair<int, QString>> out;
    for (const auto& [slot, name] : slots) {
        if (read.count(slot)) out.emplace_back(slot, name);
    }
    return out;
}

}  // namespace

QList<Finding> unprintableCharacters(const Rows& rows, const RowPlaces& places,
                                     const PrintableCheck& printable) {
    if (!printable) return {};
    std::map<std::pair<int, char32_t>, Sighting> found;
    QHash<const KeyTable*, std::vector<std::pair<int, QString>>> slotsOf;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (!row.table()) continue;
        auto slots = slotsOf.constFind(row.table().get());
        if (slots == slotsOf.constEnd()) slots = slotsOf.insert(row.table().get(), readSlots(row));
        for (const auto& [slot, column] : *slots) {
            const QStringView value = row.slotView(slot);
            for (qsizetype i = 0; i < value.size(); ++i) {
                const char16_t unit = value[i].unicode();
                if (plainlyPrintable(unit) || QChar::isLowSurrogate(unit)) continue;
                char32_t c = unit;
                if (QChar::isHighSurrogate(unit) && i + 1 < value.size() &&
                    QChar::isLowSurrogate(value[i + 1].unicode()))
                    c = QChar::surrogateToUcs4(unit, value[i + 1].unicode());
                if (printable(c)) continue;
                const RowPlaces::Place place = places.at(r);
                Sighting& seen = found[{place.file, c}];
                if (seen.lines.empty()) {
                    seen.column = column;
                    seen.value = value.toString();
                }
                if (seen.lines.empty() || seen.lines.back() != place.line)
                    seen.lines.push_back(place.line);
            }
        }
    }
    QList<Finding> findings;
    for (const auto& [where, seen] : found) {
        const auto& [file, c] = where;
        QStringList lines;
        for (std::size_t i = 0; i < seen.lines.size() && i < kLinesNamed; ++i)
            lines << QString::number(seen.lines[i]);
        if (seen.lines.size() > kLinesNamed) lines << QStringLiteral("…");
        const char32_t shown[] = {c};
        const bool one = seen.lines.size() == 1;
        // One call with every value, so that a "%1" in a value is never read as a place-holder.
        const QString text =
            QStringLiteral(
                "%1: line %2, column \"%3\": \"%4\" holds %5 (U+%6), which no "
                "font of the reports has; it prints as \"\uFFFD\" (%7 %8: "
                "%9 %10)")
                .arg(places.file(file), QString::number(seen.lines.front()),
                     visibleText(seen.column), visibleText(seen.value),
                     visibleText(QString::fromUcs4(shown, 1)),
                     QStringLiteral("%1").arg(qulonglong(c), 4, 16, QLatin1Char('0')).toUpper(),
                     QString::number(seen.lines.size()),
                     one ? QStringLiteral("row") : QStringLiteral("rows"),
                     one ? QStringLiteral("line") : QStringLiteral("lines"),
                     lines.join(QStringLiteral(", ")));
        findings.append({FindingKind::UnprintableCharacter, places.file(file),
                         qsizetype(seen.lines.size()), text});
    }
    return findings;
}

}  // namespace qr::job
