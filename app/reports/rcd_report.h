#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <map>

#include "models/appliance.h"
#include "models/report_context.h"
#include "models/site_details.h"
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
    /// The same with the stored settings, into the documents folder.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/RCD_Report_"); }

    // The pieces below are public for tests.

    /// The records with a non-blank RCD result, in location order: what the report prints.
    static QList<Appliance> _select(const QList<Appliance>& records);
    /// The header block: title, flush logo, info rows and the tester column.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QStringList& testers);
    /// The seven column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
    /// The relative widths of the seven columns, by column index; headings and rows share
    /// them so the columns line up.
    static std::map<int, double> _colWidths();
    /// One record as a one-row table under the headings: six text cells in the row colour
    /// and the trip times in black.
    static layout::BlockPtr _dataRow(const Appliance& record);
    /// The six plain cell texts of one record, in column order, before trimming.
    static QStringList _cellTexts(const Appliance& record);
    /// Red for a result of exactly "fail" in any letter case, black otherwise.
    static layout::Rgb _rowColor(const Appliance& record);
    /// One text cell: trimmed, in a size chosen by its length, on one line cut at the cell's
    /// outer edge (so a full date still fits the date columns).
    static layout::BlockPtr _cell(const QString& text, layout::Rgb color,
                                  bool shrinkAggressive = false);
    /// The type size of a cell text of a given length; the aggressive scale shrinks sooner,
    /// for the long free-text columns (appliance, brand).
    static double _cellFontSize(qsizetype length, bool shrinkAggressive);
    /// The trip-time cell: "0° - Ams | 180° - Bms" with the readings bold, or "Manual Trip".
    static layout::BlockPtr _formatTripTimeWidget(const QString& rcdResult);
    /// The record's group key: building, two spaces, room.
    static QString _locationLabel(const Appliance& record);
    /// The date part of a date and time.
    static QString _stripDate(const QString& text);
    /// The distinct operator names in character-code order.
    static QStringList _detectTesters(const QList<Appliance>& records);
};

}  // namespace qr
