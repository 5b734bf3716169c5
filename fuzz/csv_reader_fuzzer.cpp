// The CSV reader on arbitrary bytes: it either reads rows that keep the reader's promises or
// throws qr::Error naming the file, exactly when the bytes are not UTF-8.
#include <QStringList>

#include "core/csv/csv_dialect.h"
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

// The promises of a cleaned value: no commas or double quotes, no white space at either end,
// no leading zeros on a number.
void checkCleanValue(QStringView v, const QString& where) {
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) ||
        text::trimmedView(v).size() != v.size() || isLeadingZeroNumber(v)) {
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

    Rows rows;
    try {
        rows = CsvParser::parseCsvBytes(bytes, kPath);
    } catch (const Error& e) {
        if (utf8) fuzz::fail(QStringLiteral("UTF-8 input rejected: ") + e.message());
        if (e.file() != kPath)
            fuzz::fail(QStringLiteral("error names another file: ") + e.message());
        return 0;
    }
    if (!utf8) fuzz::fail(QStringLiteral("bytes that are not UTF-8 were read without an error"));

    // The header as the reader saw it: the first line, split.
    qsizetype lines = 0;
    QStringList headers;
    fileio::forEachUtf8Line(bytes, kPath, [&](QString&& line, qsizetype) {
        if (lines++ == 0) headers = csv::splitLine(line);
    });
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
