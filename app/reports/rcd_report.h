#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <map>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr {

/// Every item with a residual-current-device trip result, grouped by building and room, with
/// its two trip times (0° and 180°) or "Manual Trip": the record a site keeps of its RCDs.
class RCDReport {
public:
    /// Writes the report of the records with an RCD result into the context's output folder and
    /// returns the file's path. The caller's list is left as it was: the report sorts its own
    /// copy. Throws qr::Error (writing nothing) when the logo is not an image, the layout
    /// fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/RCD_Report_"); }

    /// The header block: title, flush logo, info rows and the tester column.
    static layout::BlockPtr header(const SiteDetails& siteDetails, const ReportContext& context,
                                   const QStringList& testers);
    /// One record as a one-row table under the headings: six text cells, red when the record
    /// failed, and the trip times in black.
    static layout::BlockPtr dataRow(const Appliance& record);
    /// The six plain cell texts of one record, in column order, before trimming.
    static QStringList cellTexts(const Appliance& record);
    /// One text cell: trimmed, in a size chosen by its length, on one line cut at the cell's
    /// outer edge (so a full date still fits the date columns). The aggressive scale shrinks
    /// sooner, for the long free-text columns (appliance, brand).
    static layout::BlockPtr cell(const QString& text, layout::Rgb color,
                                 bool shrinkAggressive = false);
    /// The trip-time cell: "0° - Ams | 180° - Bms" with the readings bold, or "Manual Trip".
    static layout::BlockPtr tripTimeCell(const QString& rcdResult);
    /// The seven column headings, ruled and filled grey; the rows' cells line up under them.
    static layout::BlockPtr tableHeader();

private:
    /// The records with a non-blank RCD result, in location order: what the report prints.
    static QList<Appliance> _select(const QList<Appliance>& records);
    /// The relative widths of the seven columns, by column index; headings and rows share
    /// them so the columns line up.
    static std::map<int, double> _colWidths();
    /// The type size of a cell text of a given length.
    static double _cellFontSize(qsizetype length, bool shrinkAggressive);
};

}  // namespace qr
