#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

#include "models/appliance.h"
#include "models/report_context.h"
#include "models/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr {

/// The register of every tested item, grouped by building and room, failed items in red: the
/// report a site keeps as its record of what was tested.
class ApplianceRegisterReport {
public:
    /// Sorts `records` in place by location, writes the report into the context's output
    /// folder and returns the file's path. Throws qr::Error (writing nothing) when the logo is
    /// not an image, the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);
    /// The same with the stored settings, into the documents folder.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/ApplianceRegister_"); }

    // The pieces below are public for tests and for the reports built alongside this one.

    /// The header block: title, centred logo, info rows and the vertical tester row.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QList<Appliance>& records);
    /// The tester list of the records, joined by ", ".
    static QString _detectTester(const QList<Appliance>& records);
    /// `left` at the start; "Testers:" and one 9-point line per comma-separated name at the end.
    static layout::BlockPtr _verticalTesterRow(const QString& left, const QString& testers);
    /// The seven column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
    /// The relative widths of the seven columns, by column index.
    static std::map<int, double> _colWidths();
    /// The seven cell texts of one record, in column order.
    static QStringList _cellTexts(const Appliance& record);
    /// One record as a one-row table under the headings, red when it failed.
    static layout::BlockPtr _buildRows(const Appliance& record);
    /// One data cell: 8 pt in the given colour, wrapping in its column.
    static layout::BlockPtr _cell(const QString& text, layout::Rgb colour);
    /// True when the record's result is "fail" in any letter case.
    static bool _isFailed(const Appliance& record);
    /// The record's group key: building, two spaces, room.
    static QString _locationLabel(const Appliance& record);
    /// The date part of a date and time.
    static QString _stripTime(const QString& text);
};

}  // namespace qr
