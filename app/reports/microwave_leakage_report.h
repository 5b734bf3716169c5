#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "models/appliance.h"
#include "models/report_context.h"
#include "models/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr {

/// The microwave ovens given a leakage test and no other electrical test, grouped by building
/// and room with each oven's leakage reading.
class MicrowaveLeakageReport {
public:
    /// Writes the report of the records that pass `_isMicrowaveLeakage` into the documents
    /// folder and returns the file's path. The caller's list is left as it was: the report
    /// sorts its own copy. Throws qr::Error (writing nothing) when the logo is not an image,
    /// the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);
    /// The same with the stored settings, into the documents folder.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/Microwave_Leakage_Report_"); }

    // The pieces below are public for tests.

    /// A microwave (by its description) with a positive numeric leakage reading and no earth
    /// bond, insulation, polarity or RCD result: an oven tested for leakage alone.
    static bool _isMicrowaveLeakage(const Appliance& record);
    /// The leakage reading when the whole trimmed text is a plain number (optional sign, then
    /// NaN, Infinity or digits with an optional point and exponent); none for anything else,
    /// such as a reading followed by its unit.
    static std::optional<double> _parseNumber(const QString& text);
    /// The records that pass `_isMicrowaveLeakage`, in location order.
    static QList<Appliance> _select(const QList<Appliance>& records);
    /// The header block: title, flush logo, info rows and the tester column.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QStringList& testers);
    /// The six column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
    /// The relative widths of the six columns, by column index.
    static std::map<int, double> _colWidths();
    /// The six cell texts of one record, in column order.
    static QStringList _cellTexts(const Appliance& record);
    /// One record as a one-row table under the headings, all in the row colour.
    static layout::BlockPtr _dataRow(const Appliance& record);
    /// One data cell: 9 pt, untrimmed, only the first line of its wrapped text.
    static layout::BlockPtr _cell(const QString& text, layout::Rgb color);
    /// The record's group key: building, two spaces, room.
    static QString _locationLabel(const Appliance& record);
    /// The date part of a date and time.
    static QString _stripDate(const QString& text);
    /// The distinct operator names in character-code order.
    static QStringList _detectTesters(const QList<Appliance>& records);
};

}  // namespace qr
