/*
 * Ties the fields of an export to the column names that stand for them, and reads a CSV header
 * into a ColumnSet. The header is split and reduced to normalised keys, and the known keys of a
 * field are then looked up among these to fill `held`. One static table supplies labels, headings
 * and field order; it and the key lists are built on first use and stay constant. A Match numbers
 * columns as the ColumnSet does, from 0 with -1 for none, so the checks at the end can combine the
 * two.
 */
#include "core/columns/column_fields.h"

#include <algorithm>

#include "core/csv/csv_dialect.h"
#include "core/locations/location_text.h"
#include "core/records/appliance.h"
#include "core/text_rules.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace qr::columns {

namespace {

struct FieldInfo {
    Field field;
    const char* label;
    const char* heading;  // what the known exports call the column
};

const std::array<FieldInfo, kFieldCount>& fieldTable() {
    // Rows must follow the enum's order, because `info` indexes by enum value: Brand is value 8,
    // so it is row 8 counted from 0. A new field needs a row at its own position and a larger
    // kFieldCount.
    static const std::array<FieldInfo, kFieldCount> table = {{
        {Field::TestId, "Test ID", "Test ID"},
        {Field::TagId, "Tag ID", "Tag ID"},
        {Field::Date, "Date", "Date"},
        {Field::Period, "Period", "Period"},
        {Field::Site, "Site", "Site"},
        {Field::Building, "Building", "Building"},
        {Field::Room, "Room", "Room"},
        {Field::Appliance, "Appliance", "Appliance"},
        {Field::Brand, "Brand", "Brand/Make"},
        {Field::Result, "Result", "Result"},
        {Field::FailReason, "Fail Reason", "Fail Reason/Repair Note"},
        {Field::RetestDate, "Retest Date", "Re-test Date"},
        {Field::Operator, "Operator", "Tester Name"},
    }};
    return table;
}

const FieldInfo& info(Field field) {
    return fieldTable()[static_cast<size_t>(field)];
}
int at(Field field) {
    return static_cast<int>(field);
}

// Different spellings can normalise to one key, so repeats are dropped. The first keeps its place,
// because `columnSet` treats the order as precedence.
QStringList normalisedKeys(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) {
        QString norm = csv::normalizedKey(key);
        if (!out.contains(norm)) out.append(norm);
    }
    return out;
}

bool readByItsName(const QString& key) {
    static const QStringList locationKeys =
        normalisedKeys(location::kSiteKeys + location::kBuildingKeys + location::kRoomKeys +
                       location::kTesterKeys);
    return Appliance::readsColumnKey(key) || locationKeys.contains(key);
}

}  // namespace

const std::array<Field, kFieldCount>& allFields() {
    static const std::array<Field, kFieldCount> fields = [] {
        std::array<Field, kFieldCount> f{};
        for (int i = 0; i < kFieldCount; ++i) f[i] = fieldTable()[i].field;
        return f;
    }();
    return fields;
}

QString fieldLabel(Field field) {
    return QString::fromLatin1(info(field).label);
}

QString fieldHeading(Field field) {
    return QString::fromLatin1(info(field).heading);
}

const QStringList& knownKeys(Field field) {
    // A field left out of this list would have no keys, and `columnSet` would then report it as
    // not held.
    static const std::array<QStringList, kFieldCount> keys = [] {
        std::array<QStringList, kFieldCount> k;
        k[at(Field::TestId)] = Appliance::columnKeys(&Appliance::testId);
        k[at(Field::TagId)] = Appliance::columnKeys(&Appliance::tagId);
        k[at(Field::Date)] = Appliance::columnKeys(&Appliance::date);
        k[at(Field::Period)] = Appliance::columnKeys(&Appliance::period);
        k[at(Field::Site)] = normalisedKeys(location::kSiteKeys);
        k[at(Field::Building)] = Appliance::columnKeys(&Appliance::building);
        k[at(Field::Room)] = Appliance::columnKeys(&Appliance::room);
        k[at(Field::Appliance)] = Appliance::columnKeys(&Appliance::applianceName);
        k[at(Field::Brand)] = Appliance::columnKeys(&Appliance::brand);
        k[at(Field::Result)] = Appliance::columnKeys(&Appliance::result);
        k[at(Field::FailReason)] = Appliance::columnKeys(&Appliance::failReason);
        k[at(Field::RetestDate)] = Appliance::columnKeys(&Appliance::retestDate);
        // The reports read the operator, the location editor the tester; either will do.
        k[at(Field::Operator)] = Appliance::columnKeys(&Appliance::operatorName);
        for (const QString& key : normalisedKeys(location::kTesterKeys)) {
            // Tester keys go after the record's operator keys, so a header with both kinds of
            // column has the operator one as held.
            if (!k[at(Field::Operator)].contains(key)) k[at(Field::Operator)].append(key);
        }
        return k;
    }();
    return keys[at(field)];
}

QString compactName(QStringView header) {
    QString norm = csv::normalizedKey(header);
    QString out;
    out.reserve(norm.size());
    for (QChar c : norm) {
        if (c.isLetterOrNumber()) out.append(c);
    }
    return out;
}

std::optional<Field> fieldNamed(QStringView text) {
    QString wanted = compactName(text);
    if (wanted.isEmpty()) return std::nullopt;
    for (const FieldInfo& f : fieldTable()) {
        // Both sides are compacted, so "tester-name" finds Operator through its heading and
        // "OPERATOR" finds it through its label.
        if (compactName(QString::fromLatin1(f.label)) == wanted ||
            compactName(QString::fromLatin1(f.heading)) == wanted) {
            return f.field;
        }
    }
    return std::nullopt;
}

ColumnSet columnSet(QStringView headerLine) {
    ColumnSet set;
    for (const QString& raw : csv::splitLine(headerLine)) {
        // The three lists grow together, so one index means the same column in each of them.
        set.names.append(text::trimmed(raw));
        set.keys.append(csv::normalizedKey(raw));
        set.readAsIs.append(readByItsName(set.keys.last()));
    }
    for (Field field : allFields()) {
        int column = -1;
        for (const QString& key : knownKeys(field)) {
            // Two columns of one key: the reader keeps the later one's values.
            column = static_cast<int>(set.keys.lastIndexOf(key));
            // Key order outranks column order: the first known key that occurs settles the field,
            // even when a later key sits further left.
            if (column >= 0) break;
        }
        set.held[at(field)] = column;
    }
    return set;
}

ColumnSet columnSetOfText(const QByteArray& csv, const QString& path) {
    if (csv.isEmpty()) return {};
    qsizetype end = 0;
    while (end < csv.size() && csv[end] != '\n' && csv[end] != '\r') ++end;
    // The header ends at the first line feed or carriage return. The rest is not checked here, so
    // bad bytes further down do not raise this error.
    QByteArrayView line(csv.constData(), end);
    if (!fileio::isValidUtf8(line)) {
        throw Error(path, QStringLiteral("line 1 is not valid UTF-8 text"));
    }
    return columnSet(QString::fromUtf8(line));
}

bool needsMatch(const ColumnSet& columns) {
    return !columns.holds(Field::TestId) && !columns.holds(Field::TagId) &&
           !columns.holds(Field::Appliance) && !columns.holds(Field::Result);
}

Match emptyMatch() {
    Match match;
    // 0 is a real column, so "none" has to be filled in as -1.
    match.fill(-1);
    return match;
}

bool matchesAny(const Match& match) {
    return std::any_of(match.begin(), match.end(), [](int column) { return column >= 0; });
}

bool identifiesItems(const ColumnSet& columns, const Match& match) {
    // A field counts whether it is held under a known key or supplied by the match.
    auto has = [&](Field field) { return columns.holds(field) || match[at(field)] >= 0; };
    return has(Field::TestId) || has(Field::TagId) || has(Field::Appliance) || has(Field::Result);
}

}  // namespace qr::columns
