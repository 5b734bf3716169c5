// The CSV reader on arbitrary bytes: it either reads rows that keep the reader's promises or
// throws qr::Error naming the file, exactly when the bytes are no text: a NUL byte outside
// UTF-16, or bytes that are neither UTF-8 nor Windows-1252.
#include <QStringList>

#include "core/csv/csv_dialect.h"
#include "core/csv/csv_export.h"
#include "core/csv/csv_parser.h"
#include "core/records/appliance.h"
#include "core/text_rules.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/file_io.h"

using namespace qr;

namespace {

const QString kPath = QStringLiteral("fuzz.csv");

bool isLeadingZeroNumber(QStringView v) {
    if (v.size() < 2 || v.front() != QLatin1Char('0')) return false;
    for (QChar c : v) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

// Bytes no export in UTF-8 or Windows-1252 holds: a NUL, control characters other than tab,
// the line breaks, form feed and Ctrl+Z, and (outside UTF-8) what Windows-1252 leaves undefined.
bool isText(const QByteArray& bytes, bool utf8) {
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0) return false;
        if (utf8) continue;
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A) ||
            b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return false;
    }
    return true;
}

// The promises of a cleaned value: no commas, no white space at either end, no leading zeros
// on a number. (A double quote inside a bare field is a character: 13" Monitor.)
void checkCleanValue(QStringView v, const QString& where) {
    if (v.contains(QLatin1Char(',')) || text::trimmedView(v).size() != v.size() ||
        isLeadingZeroNumber(v)) {
        fuzz::fail(where + QStringLiteral(" is not a cleaned value: ") + fuzz::shown(v));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const bool utf8 = fuzz::qtAcceptsUtf8(bytes);
    if (fileio::isValidUtf8(bytes) != utf8) {
        fuzz::fail(QStringLiteral("isValidUtf8 says %1, Qt's decoder says %2")
                       .arg(!utf8 ? "valid" : "invalid", utf8 ? "valid" : "invalid"));
    }

    // UTF-16 (a byte-order mark first) is judged by Qt's decoder inside the reader; only an
    // error's file name is checked for it.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool text = isText(bytes, utf8);
    Rows rows;
    try {
        rows = CsvParser::parseCsvBytes(bytes, kPath);
    } catch (const Error& e) {
        if (!utf16 && text) fuzz::fail(QStringLiteral("text rejected: ") + e.message());
        if (e.file() != kPath)
            fuzz::fail(QStringLiteral("error names another file: ") + e.message());
        return 0;
    }
    if (!utf16 && !text) fuzz::fail(QStringLiteral("bytes that are no text were read"));

    // The header as the reader saw it, and the lines of the text (rows never outnumber them).
    const csv::ExportText exportText = csv::ExportText::decode(bytes, kPath);
    const QStringList headers = exportText.headerNames();
    const qsizetype lines = fileio::lineCount(exportText.text());
    if (rows.size() > std::max<qsizetype>(0, lines - 1)) {
        fuzz::fail(QStringLiteral("%1 rows from %2 lines").arg(rows.size()).arg(lines));
    }

    for (const QString& header : headers) {
        const QString key = csv::normalizedKey(header);
        // A normalised key normalises to itself; the corrected file relies on it.
        if (csv::normalizedKey(key) != key) {
            fuzz::fail(QStringLiteral("_norm is not idempotent on ") + fuzz::shown(header));
        }
    }

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.table() != rows[0].table())
            fuzz::fail(QStringLiteral("rows of one file with different key tables"));
        for (const QString& header : headers) {
            if (!row.contains(header) || !row.contains(csv::normalizedKey(header))) {
                fuzz::fail(QStringLiteral("row %1 lacks a key of header ").arg(i) +
                           fuzz::shown(header));
            }
        }
        if (row.size() > 2 * headers.size())
            fuzz::fail(QStringLiteral("row %1 has too many keys").arg(i));
        bool anyValue = false;
        for (qsizetype k = 0; k < row.size(); ++k) {
            checkCleanValue(row.valueAt(k),
                            QStringLiteral("row %1, key %2").arg(i).arg(fuzz::shown(row.keyAt(k))));
            anyValue = anyValue || !row.valueAt(k).isEmpty();
        }
        if (!anyValue) fuzz::fail(QStringLiteral("row %1 has no value at all").arg(i));

        // What the reports make of the row must not fall over either.
        Appliance a = Appliance::fromMap(row);
        if (std::optional<QDateTime> d = a.startDate(); d && !d->isValid()) {
            fuzz::fail(QStringLiteral("an invalid start date from ") + fuzz::shown(a.date));
        }
        (void)a.isEmergencyLighting();
        (void)Appliance::rcdResultOf(row);
    }
    return 0;
}
