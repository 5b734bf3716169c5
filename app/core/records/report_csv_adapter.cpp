#include "core/records/report_csv_adapter.h"

#include "core/csv/csv_parser.h"

namespace qr {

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
    QList<Appliance> records;
    records.reserve(rows.size());
    for (const Row& row : rows) records.append(Appliance::fromMap(row));
    return records;
}

}  // namespace qr
