#include "core/records/report_csv_adapter.h"

#include "core/csv/csv_parser.h"
#include "core/side_by_side.h"

namespace qr {

namespace {
// Below this many rows a piece of its own costs a thread more than it saves.
constexpr qsizetype kSplitRows = 20000;
}  // namespace

QList<Appliance> parseCsvToAppliances(const QString& path) {
    return appliancesFromRows(CsvParser::parseCsv(path));
}

QList<Appliance> appliancesFromRows(Rows&& rows) {
    QList<Appliance> records;
    records.reserve(rows.size());
    for (Row& row : rows) {
        records.append(Appliance::fromMap(row));
        row = Row();  // release each row as soon as its record exists
    }
    return records;
}

QList<Appliance> appliancesFromRows(const Rows& rows) {
    // A large job's records are made in pieces side by side, each into its own places.
    const qsizetype count = rows.size();
    QList<Appliance> records(count);
    Appliance* out = records.data();
    const Row* in = rows.constData();
    const int pieces = piecesFor(count, kSplitRows);
    runPieces(pieces, [&](int k) {
        const qsizetype end = pieceStart(count, pieces, k + 1);
        for (qsizetype i = pieceStart(count, pieces, k); i < end; ++i)
            out[i] = Appliance::fromMap(in[i]);
    });
    return records;
}

}  // namespace qr
