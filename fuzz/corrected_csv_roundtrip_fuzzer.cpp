// The corrected CSV round trip: rows read from arbitrary CSV text, with commas and double
// quotes taken out of their values, then (when the first byte is odd) given to the location
// controller with its drafts edited and applied, are written as the corrected CSV and read
// back. The keys of the first row and every value of every row must come back as they were
// (values only where the file format can carry them, see headersKeepTheirValues and below).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "core/csv/csv_dialect.h"
#include "core/csv/csv_export.h"
#include "core/csv/csv_parser.h"
#include "core/locations/location_editor_controller.h"
#include "core/text_rules.h"
#include "fuzz_support.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "platform/file_io.h"

using namespace qr;

namespace {

// Cleaned again, as a value the reader gives is (a quote taken from the end of 'x "' leaves a
// blank there, and from '007""' a run of zeros).
QString withoutCommasAndQuotes(QStringView value) {
    QString out;
    for (QChar c : value) {
        if (c != QLatin1Char(',') && c != QLatin1Char('"')) out.append(c);
    }
    return csv::cleanValue(out);
}

// True when no column's header as written is also another column's header as written or its
// normalised key ("Room" and "room", or "A" twice); with `edits`, also when no two columns
// normalise alike ("Room" and "R oom"), since an edit sets the normalised key apart from the
// other column; and no key holds a double quote it cannot write bare. Only then do the values come
// back: the reader gives a shared key the last such column's value, and the written header, in the
// rows' key order, cannot put that column last again.
bool headersKeepTheirValues(const QByteArray& bytes, bool edits) {
    const QStringList headers = csv::ExportText::decode(bytes, QString()).headerNames();
    QHash<QString, int> columnOfKey;
    for (int c = 0; c < headers.size(); ++c) {
        // A key with a double quote that cannot stand bare (one opening with it, as '/"Site'
        // normalises to '"site', or one that also holds a comma) cannot be written so that it
        // reads back: there a quote opens or toggles quoting.
        for (const QString& key : {csv::normalizedKey(headers[c]), headers[c]}) {
            if (key.contains(QLatin1Char('"')) &&
                (key.contains(QLatin1Char(',')) || text::trimmed(key).startsWith(QLatin1Char('"'))))
                return false;
        }
        for (const QString& key : {csv::normalizedKey(headers[c]), headers[c]}) {
            auto it = columnOfKey.constFind(key);
            if (it != columnOfKey.constEnd() && it.value() != c &&
                (edits || key == headers[c] || key == headers[it.value()])) {
                return false;
            }
            columnOfKey.insert(key, c);
        }
    }
    return true;
}

template <typename T>
void rotate(QList<T>& list) {
    if (list.size() > 1) list.append(list.takeFirst());
}

// Edits every draft list: each entry takes the text of the next, so rows are renamed onto
// texts that other rows already hold.
void editDrafts(LocationEditorController& c) {
    rotate(c.sites);
    rotate(c.buildings);
    rotate(c.testers);
    if (c.rooms.size() > 1) {
        QString first = c.rooms[0].room;
        for (qsizetype i = 0; i + 1 < c.rooms.size(); ++i) c.rooms[i].room = c.rooms[i + 1].room;
        c.rooms.last().room = first;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool applyEdits = data[0] & 1;
    const QByteArray input = fuzz::bytesOf(data + 1, size - 1);
    auto rows = std::make_shared<Rows>();
    try {
        *rows = CsvParser::parseCsvBytes(input, QStringLiteral("in.csv"));
    } catch (const Error&) {
        return 0;  // no text: the reader's own target covers this
    }
    const bool valuesComeBack = headersKeepTheirValues(input, applyEdits);
    for (Row& row : *rows) {
        for (qsizetype k = 0; k < row.size(); ++k) {
            row.setAt(k, withoutCommasAndQuotes(row.valueAt(k)));
        }
    }
    // A row whose only value was a quote ('x,"' holds '"') has nothing left: no row the
    // reader gives.
    rows->removeIf([](const Row& row) {
        for (qsizetype k = 0; k < row.size(); ++k) {
            if (!row.valueAt(k).isEmpty()) return false;
        }
        return true;
    });

    QByteArray text;
    if (applyEdits) {
        // The controller fills in buildings and rooms as it is made, then the edits are applied.
        LocationEditorController controller(QStringLiteral("/jobs/in.csv"), rows);
        static QTemporaryDir dir;
        if (!dir.isValid()) fuzz::fail(QStringLiteral("no temporary folder"));
        platform::setDocumentsPath(dir.path());
        editDrafts(controller);
        const QString path = controller.applyEditsAndSaveCorrectedCsv();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fuzz::fail(QStringLiteral("no corrected file at ") + path);
        text = file.readAll();
        if (text != LocationEditorController::correctedCsvText(*rows)) {
            fuzz::fail(QStringLiteral("the saved file differs from correctedCsvText"));
        }
    } else {
        text = LocationEditorController::correctedCsvText(*rows);
    }

    Rows back;
    try {
        back = CsvParser::parseCsvBytes(text, QStringLiteral("corrected.csv"));
    } catch (const Error& e) {
        fuzz::fail(QStringLiteral("the corrected CSV cannot be read back: ") + e.message());
    }
    // Where two columns share a key, a column can even lose all its keys on the way back, and
    // a row whose values were all there goes.
    if (!valuesComeBack) return 0;
    if (back.size() != rows->size()) {
        fuzz::fail(
            QStringLiteral("%1 rows written, %2 read back").arg(rows->size()).arg(back.size()));
    }
    if (rows->isEmpty()) return 0;
    // The same keys; their order may differ where the edits appended a column's keys with the
    // header as written first ("Building", "building"), since the reader puts the normalised
    // key of a column first.
    const QList<QString>& keys = (*rows)[0].keys();
    QList<QString> sortedWritten = keys;
    QList<QString> sortedRead = back[0].keys();
    std::sort(sortedWritten.begin(), sortedWritten.end());
    std::sort(sortedRead.begin(), sortedRead.end());
    if (sortedRead != sortedWritten) {
        fuzz::fail(QStringLiteral("keys written %1, read back %2")
                       .arg(fuzz::shown(keys.join(QLatin1Char('|'))),
                            fuzz::shown(back[0].keys().join(QLatin1Char('|')))));
    }
    for (qsizetype i = 0; i < rows->size(); ++i) {
        // The header is the first row's keys. A row whose keys the edits made differ from them
        // (tester columns added to one row and not the other) can have a key whose value the
        // edit set apart from a column of the same normalised form, and the reader then takes
        // that column's value, or an empty field. Such rows are outside the round trip.
        const Row& row = (*rows)[i];
        if (row.size() != keys.size() ||
            !std::all_of(keys.begin(), keys.end(),
                         [&](const QString& k) { return row.contains(k); })) {
            continue;
        }
        for (const QString& key : keys) {
            const QStringView written = (*rows)[i].view(key);
            const QStringView read = back[i].view(key);
            if (written != read) {
                fuzz::fail(QStringLiteral("row %1, key %2: wrote %3, read back %4")
                               .arg(i)
                               .arg(fuzz::shown(key), fuzz::shown(written), fuzz::shown(read)));
            }
        }
    }
    return 0;
}
