// Applying the edited drafts to the rows, and writing the corrected CSV.
//
// Every entry of a list is matched against the rows as they stand at that moment, so a row
// renamed by an earlier entry can be matched again by a later entry with the new key. Rather
// than scanning every row for every entry, each step keeps the rows in buckets by their
// current key and moves a bucket when its entry renames it: one pass over the rows per list.

#include <QHash>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/csv/row_columns.h"
#include "core/locations/location_editor_controller.h"
#include "core/side_by_side.h"
#include "core/text_rules.h"
#include "platform/documents_folder.h"
#include "platform/file_io.h"

namespace qr {

namespace {

// Indices of things (rows or room entries) grouped by their current key.
template <typename Key>
class Buckets {
public:
    /// The number of the bucket for `key`, made on first use.
    int bucketOf(const Key& key) {
        auto it = _index.constFind(key);
        if (it != _index.constEnd()) return it.value();
        _lists.emplace_back();
        return _index.insert(key, int(_lists.size() - 1)).value();
    }
    void add(int bucket, int index) { _lists[size_t(bucket)].append(index); }
    void add(const Key& key, int index) { add(bucketOf(key), index); }
    // Takes the indices under `from`; they are filed under `to` again, since what they hold
    // now normalises to `to`.
    QList<int> rename(const Key& from, const Key& to) {
        auto it = _index.constFind(from);
        if (it == _index.constEnd()) return {};
        QList<int>& list = _lists[size_t(it.value())];
        if (from == to) return list;
        QList<int> moved = std::move(list);
        list = QList<int>();
        _lists[size_t(bucketOf(to))].append(moved);
        return moved;
    }

private:
    QHash<Key, int> _index;
    std::vector<QList<int>> _lists;
};

// Files each row under the key of one of its texts; rows that hold the same raw text share
// its remembered forms, so the key is looked up once per distinct text.
void fileRowsByKey(Buckets<QString>& buckets, LocationForms& forms, const Rows& rows,
                   const std::function<QStringView(const Row&)>& textOf) {
    for (int i = 0; i < rows.size(); ++i) {
        const LocationForms::Forms& f = forms.of(textOf(rows[i]));
        if (f.scratch < 0) f.scratch = buckets.bucketOf(f.key);
        buckets.add(f.scratch, i);
    }
}

}  // namespace

void LocationEditorController::_applySites() {
    RowColumn site(location::kSiteKeys);
    LocationForms forms;
    Buckets<QString> byKey;
    fileRowsByKey(byKey, forms, *rows, [&](const Row& row) { return site.value(row); });
    RowKeyPair setSite(location::kSiteKeys[0], location::kSiteKeys[1]);
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const QString text = toDisplay(sites[i]);
        const QString key = normalize(text);
        for (int r : byKey.rename(siteKeys[i], key)) {
            setSite.set((*rows)[r], text);
        }
        sites[i] = text;
        siteKeys[i] = key;
    }
}

void LocationEditorController::_applyBuildings() {
    RowColumn building(location::kBuildingKeys);
    LocationForms forms;
    Buckets<QString> rowsByKey;
    fileRowsByKey(rowsByKey, forms, *rows, [&](const Row& row) { return building.value(row); });
    Buckets<QString> roomsByKey;
    for (int i = 0; i < rooms.size(); ++i) roomsByKey.add(rooms[i].buildingKey, i);
    RowKeyPair setBuilding(location::kBuildingKeys[0], location::kBuildingKeys[1]);
    for (qsizetype i = 0; i < buildings.size(); ++i) {
        const QString oldKey = buildingKeys[i];
        const QString text = toDisplay(buildings[i]);
        const QString key = normalize(text);
        for (int r : rowsByKey.rename(oldKey, key)) {
            setBuilding.set((*rows)[r], text);
        }
        for (int e : roomsByKey.rename(oldKey, key)) {
            rooms[e].buildingKey = key;
            rooms[e].building = text;
        }
        buildings[i] = text;
        buildingKeys[i] = key;
    }
}

void LocationEditorController::_applyRooms() {
    RowColumn building(location::kBuildingKeys);
    RowColumn room(location::kRoomKeys);
    LocationForms forms;
    using PairKey = std::pair<QString, QString>;
    Buckets<PairKey> byPair;
    QHash<std::pair<const void*, const void*>, int> pairBuckets;
    for (int i = 0; i < rows->size(); ++i) {
        const Row& row = (*rows)[i];
        const LocationForms::Forms& b = forms.of(building.value(row));
        const LocationForms::Forms& r = forms.of(room.value(row));
        const std::pair<const void*, const void*> seen{&b, &r};
        auto it = pairBuckets.constFind(seen);
        if (it == pairBuckets.constEnd())
            it = pairBuckets.insert(seen, byPair.bucketOf({b.key, r.key}));
        byPair.add(it.value(), i);
    }
    RowKeyPair setRoom(location::kRoomKeys[0], location::kRoomKeys[1]);
    for (RoomEntry& entry : rooms) {
        const QString text = toDisplay(entry.room);
        const QString key = normalize(text);
        for (int r : byPair.rename({entry.buildingKey, entry.roomKey}, {entry.buildingKey, key})) {
            setRoom.set((*rows)[r], text);
        }
        entry.room = text;
        entry.roomKey = key;
    }
}

void LocationEditorController::_applyTesters() {
    // The keys come in pairs: a column's header as written, then its normalised form.
    std::vector<RowKeyPair> setters;
    for (qsizetype k = 0; k + 1 < location::kTesterKeys.size(); k += 2)
        setters.emplace_back(location::kTesterKeys[k], location::kTesterKeys[k + 1]);
    // The records' own tester columns, written only where a row has them.
    std::vector<RowColumn> held;
    std::vector<RowKeyPair> heldSetters;
    for (qsizetype k = 0; k + 1 < location::kOperatorKeys.size(); k += 2) {
        held.emplace_back(QStringList{location::kOperatorKeys[k + 1]});
        heldSetters.emplace_back(location::kOperatorKeys[k], location::kOperatorKeys[k + 1]);
    }
    RowTester tester;
    LocationForms forms;
    Buckets<QString> byKey;
    fileRowsByKey(byKey, forms, *rows, [&](const Row& row) { return tester.of(row); });
    for (qsizetype j = 0; j < testers.size(); ++j) {
        const QString text = toDisplay(testers[j]);
        const QString key = normalize(text);
        for (int r : byKey.rename(testerKeys[j], key)) {
            Row& row = (*rows)[r];
            for (size_t h = 0; h < held.size(); ++h) {
                if (held[h].present(row)) heldSetters[h].set(row, text);
            }
            for (RowKeyPair& setter : setters) setter.set(row, text);
        }
        testers[j] = text;
        testerKeys[j] = key;
    }
}

QString LocationEditorController::applyEditsAndSaveCorrectedCsv() {
    applyEdits();
    return saveCorrectedCsv(*rows);
}

void LocationEditorController::applyEdits() {
    _applySites();
    _applyBuildings();
    _applyRooms();
    _applyTesters();
    ensureBuildingAndRoom();
}

QString LocationEditorController::saveCorrectedCsv(const Rows& rowsToSave) const {
    const QString folder = outputFolder.isEmpty() ? platform::documentsPath() : outputFolder;
    QString path = folder + QLatin1Char('/') + correctedFileName(csvPath);
    fileio::writeAtomically(path, correctedCsvPieces(rowsToSave));
    return path;
}

namespace {

// The reader has no escape for a double quote inside quotes: there every one toggles quoting.
// A value with a double quote (13" Monitor) is written bare, where its quotes are characters,
// when it can stand so; otherwise each double quote is written as a right double quotation
// mark, which reads back as one field and still looks like what was typed.
constexpr char16_t kTypedQuote = u'\u201D';

// True when `value` reads back as itself written without quotes: no comma or line break, and
// no double quote where it would open quoting (after blanks at its start).
bool standsBare(QStringView value) {
    bool start = true;
    for (QChar c : value) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) return false;
        if (start && c == QLatin1Char('"')) return false;
        start = start && (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0xFEFF);
    }
    return true;
}

// Writes UTF-8 straight from the rows' UTF-16 text, without an intermediate copy.
class Utf8Writer {
public:
    explicit Utf8Writer(qsizetype expectedSize) { reserve(expectedSize); }
    void put(char c) {
        if (_at == _end) reserve(1);
        *_at++ = c;
    }
    /// The value in double quotes, or bare when it holds a double quote and can stand so.
    void putQuotedField(QStringView value) {
        const qsizetype start = _at ? _at - _bytes.constData() : 0;
        put('"');
        if (!putField(value)) {
            put('"');
            return;
        }
        _at = _bytes.data() + start;
        if (standsBare(value)) {
            putField(value, /*quotesAsWritten=*/true);
        } else {
            put('"');
            putField(value);
            put('"');
        }
    }
    /// Writes the value; a double quote as the typed-quote mark unless `quotesAsWritten`.
    /// True when the value held a double quote.
    bool putField(QStringView value, bool quotesAsWritten = false) {
        if (_end - _at < 3 * value.size()) reserve(3 * value.size());  // UTF-8's most per unit
        const char16_t* p = value.utf16();
        const char16_t* end = p + value.size();
        bool quoted = false;
        while (p < end) {
            char32_t c = *p++;
            if (c == u'"' && !quotesAsWritten) {
                c = kTypedQuote;
                quoted = true;
            } else if (c < 0x80) {
                *_at++ = static_cast<char>(c);
                continue;
            } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), *p++);
            }
            _at = encode(c, _at);
        }
        return quoted;
    }
    QByteArray take() {
        _bytes.truncate(_at - _bytes.constData());
        return std::move(_bytes);
    }

private:
    void reserve(qsizetype more) {
        qsizetype used = _at ? _at - _bytes.constData() : 0;
        _bytes.resize(std::max(used + more, 2 * _bytes.size()));
        _at = _bytes.data() + used;
        _end = _bytes.data() + _bytes.size();
    }

    static char* encode(char32_t c, char* out) {
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

    QByteArray _bytes;
    char* _at = nullptr;
    char* _end = nullptr;
};

}  // namespace

namespace {

// The lines of rows [from, to) under `header`, each value quoted.
QByteArray csvLines(const Rows& rows, qsizetype from, qsizetype to, const QList<QString>& header) {
    // Which slot each header key reads, resolved once per key table.
    QHash<const KeyTable*, QList<int>> plans;
    auto planOf = [&](const Row& row) -> const QList<int>& {
        QList<int>& plan = plans[row.table().get()];
        if (plan.size() != header.size()) {
            plan.clear();
            for (const QString& key : header) {
                qsizetype index = row.indexOf(key);
                plan.append(index < 0 ? -1 : row.table()->slotOf(index));
            }
        }
        return plan;
    };
    qsizetype size = 0;
    for (qsizetype r = from; r < to; ++r) {
        const Row& row = rows[r];
        size += 3 * header.size() + 1;
        for (int slot : planOf(row)) size += slot < 0 ? 0 : row.slotView(slot).size();
    }
    Utf8Writer out(size);
    for (qsizetype r = from; r < to; ++r) {
        const Row& row = rows[r];
        const QList<int>& plan = planOf(row);
        for (qsizetype j = 0; j < plan.size(); ++j) {
            if (j > 0) out.put(',');
            out.putQuotedField(plan[j] >= 0 ? row.slotView(plan[j]) : QStringView());
        }
        out.put('\n');
    }
    return out.take();
}

// Below this many rows a piece of its own costs a thread more than it saves.
constexpr qsizetype kSplitRows = 20000;

}  // namespace

QList<QByteArray> LocationEditorController::correctedCsvPieces(const Rows& rowsToSave) {
    const QList<QString> header = rowsToSave.isEmpty() ? QList<QString>() : rowsToSave[0].keys();
    qsizetype size = 1;  // the header's line feed
    for (const QString& key : header) size += key.size() + 3;
    Utf8Writer out(size);
    for (qsizetype j = 0; j < header.size(); ++j) {
        if (j > 0) out.put(',');
        // Header keys go unquoted, as written, except one holding a comma, which would
        // otherwise split (and one whose quote would open quoting).
        const bool bare = standsBare(header[j]);
        if (!bare) out.put('"');
        (void)out.putField(header[j], /*quotesAsWritten=*/bare);
        if (!bare) out.put('"');
    }
    out.put('\n');
    QByteArray text = out.take();

    // A large job is written in pieces side by side; the rows are only read.
    const qsizetype count = rowsToSave.size();
    const int pieces = piecesFor(count, kSplitRows);
    QList<QByteArray> parts(pieces + 1);
    parts[0] = std::move(text);
    runPieces(pieces, [&](int k) {
        parts[k + 1] = csvLines(rowsToSave, pieceStart(count, pieces, k),
                                pieceStart(count, pieces, k + 1), header);
    });
    return parts;
}

QByteArray LocationEditorController::correctedCsvText(const Rows& rowsToSave) {
    QByteArray text;
    for (const QByteArray& piece : correctedCsvPieces(rowsToSave)) text += piece;
    return text;
}

}  // namespace qr
