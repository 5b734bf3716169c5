// Applying the edited drafts to the rows, and writing the corrected CSV.
//
// Each entry's text goes to the rows it stood for when the lists were built (RowOwners), not
// to whatever rows hold its key now: once a save has given two entries one text, the rows
// alone no longer tell them apart, and the user still sees two fields. Each list is one pass
// over the rows, with no lookup of a row's text.

#include <QHash>
#include <algorithm>
#include <vector>

#include "core/csv/row_columns.h"
#include "core/locations/location_editor_controller.h"
#include "core/side_by_side.h"
#include "core/text_rules.h"
#include "platform/documents_folder.h"
#include "platform/file_io.h"

namespace qr {

namespace {

// The written form of each entry's text.
QStringList displayForms(const QStringList& typed) {
    QStringList texts;
    texts.reserve(typed.size());
    for (const QString& text : typed) texts.append(location::toDisplay(text));
    return texts;
}

// Calls `write(row, entry)` for every row that stands for an entry of a list of `entries`.
// A table made for more rows than there are now (rows handed on and cleared) covers the rows
// there are.
template <typename Write>
void writeOwnRows(Rows& rows, const std::vector<int>& owned, qsizetype entries, Write write) {
    const qsizetype count = std::min(rows.size(), qsizetype(owned.size()));
    for (qsizetype r = 0; r < count; ++r) {
        const int entry = owned[size_t(r)];
        if (entry >= 0 && entry < entries) write(rows[r], entry);
    }
}

const RowOwners& ownersOf(const std::shared_ptr<const RowOwners>& owners) {
    static const RowOwners none;
    return owners ? *owners : none;
}

}  // namespace

void LocationEditorController::_applySites() {
    const QStringList texts = displayForms(sites);
    RowKeyPair setSite(location::kSiteKeys[0], location::kSiteKeys[1]);
    writeOwnRows(*rows, ownersOf(owners).site, texts.size(),
                 [&](Row& row, int entry) { setSite.set(row, texts[entry]); });
    for (qsizetype i = 0; i < texts.size(); ++i) {
        sites[i] = texts[i];
        siteKeys[i] = normalize(texts[i]);
    }
}

void LocationEditorController::_applyBuildings() {
    const QStringList texts = displayForms(buildings);
    RowKeyPair setBuilding(location::kBuildingKeys[0], location::kBuildingKeys[1]);
    const RowOwners& owned = ownersOf(owners);
    writeOwnRows(*rows, owned.building, texts.size(),
                 [&](Row& row, int entry) { setBuilding.set(row, texts[entry]); });
    for (qsizetype i = 0; i < texts.size(); ++i) {
        buildings[i] = texts[i];
        buildingKeys[i] = normalize(texts[i]);
    }
    // A room's caption is the text of its rows' building.
    for (qsizetype e = 0; e < rooms.size() && size_t(e) < owned.roomBuilding.size(); ++e) {
        const int b = owned.roomBuilding[size_t(e)];
        if (b < 0 || b >= texts.size()) continue;
        rooms[e].building = texts[b];
        rooms[e].buildingKey = buildingKeys[b];
    }
}

void LocationEditorController::_applyRooms() {
    QStringList texts;
    texts.reserve(rooms.size());
    for (const RoomEntry& entry : std::as_const(rooms)) texts.append(toDisplay(entry.room));
    RowKeyPair setRoom(location::kRoomKeys[0], location::kRoomKeys[1]);
    writeOwnRows(*rows, ownersOf(owners).room, texts.size(),
                 [&](Row& row, int entry) { setRoom.set(row, texts[entry]); });
    for (qsizetype e = 0; e < rooms.size(); ++e) {
        rooms[e].room = texts[e];
        rooms[e].roomKey = normalize(texts[e]);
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
    const QStringList texts = displayForms(testers);
    writeOwnRows(*rows, ownersOf(owners).tester, texts.size(), [&](Row& row, int entry) {
        const QString& text = texts[entry];
        for (size_t h = 0; h < held.size(); ++h) {
            if (held[h].present(row)) heldSetters[h].set(row, text);
        }
        for (RowKeyPair& setter : setters) setter.set(row, text);
    });
    for (qsizetype j = 0; j < texts.size(); ++j) {
        testers[j] = texts[j];
        testerKeys[j] = normalize(texts[j]);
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
