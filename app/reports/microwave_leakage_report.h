#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr {

/// The microwave ovens given a leakage test and no other electrical test, grouped by building
/// and room with each oven's leakage reading.
class MicrowaveLeakageReport {
public:
    /// Writes the report of the records that pass `isMicrowaveLeakage` into the documents
    /// folder and returns the file's path. The caller's list is left as it was: the report
    /// sorts its own copy. Throws qr::Error (writing nothing) when the logo is not an image,
    /// the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/Microwave_Leakage_Report_"); }

    /// A microwave (by its description) with a positive numeric leakage reading and no earth
    /// bond, insulation, polarity or RCD result: an oven tested for leakage alone.
    static bool isMicrowaveLeakage(const Appliance& record);
    /// The header block: title, flush logo, info rows and the tester column.
    static layout::BlockPtr header(const SiteDetails& siteDetails, const ReportContext& context,
                                   const QStringList& testers);
    /// The relative widths of the six columns, by column index.
    static std::map<int, double> colWidths();
    /// The six cell texts of one record, in column order.
    static QStringList cellTexts(const Appliance& record);
    /// One data cell: 9 pt, untrimmed, only the first line of its wrapped text.
    static layout::BlockPtr cell(const QString& text, layout::Rgb color);
    /// One record as a one-row table of `cell`s under the headings, red when it failed.
    static layout::BlockPtr dataRow(const Appliance& record);

private:
    /// The records that pass `isMicrowaveLeakage`, in location order.
    static QList<Appliance> _select(const QList<Appliance>& records);
    /// The six column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
};

}  // namespace qr
