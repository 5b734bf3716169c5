#include "report_csv_adapter.h"

#include "csv_parser.h"

namespace qr {

QList<Appliance> parseCsvToAppliances(const QString& path) {
    Rows rows = CsvParser::parseCsv(path);
    QList<Appliance> records;
    records.reserve(rows.size());
    for (Row& row : rows) {
        records.append(Appliance::fromMap(row));
        row = Row();  // release each row as soon as its record exists
    }
    return records;
}

}  // namespace qr
