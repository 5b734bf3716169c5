#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/flex.h"
#include "reports/layout/style.h"

namespace qr {

/// The pass flags of one light's three inspections, read from its print message.
struct EmergencyTests {
    bool mains = false;
    bool battery = false;
    bool duration = false;
    friend bool operator==(const EmergencyTests&, const EmergencyTests&) = default;
};

/// The inspection record of a site's emergency and exit luminaires: one line per light with
/// PASS / FAIL boxes for mains operation, battery changeover and 90-minute duration, its
/// result and its defect or re-test date, grouped by building and room, closed by a note on
/// the standard followed.
class EmergencyExitLightReport {
public:
    /// Writes the report of the emergency and exit lights among the records into the
    /// context's output folder and returns the file's path. The caller's list is left as it was:
    /// the report sorts its own copy. Throws qr::Error (writing nothing) when the logo is not an
    /// image, the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/Emergency_Exit_Light_Report_"); }

    /// The note that closes the report in place of a total.
    static QString closingNote();

    /// An emergency or exit light: so marked by its test record, or named so.
    static bool isEmergencyOrExitLight(const Appliance& record);
    /// The lights among the records, by building, room and id as stored (character codes).
    static QList<Appliance> select(const QList<Appliance>& records);
    /// The group key: building and room, "NO BUILDING" / "NO ROOM" standing in for blanks.
    static QString locationLabel(const Appliance& record);
    /// The report's own header: title and site at the start, logo, company and testers in a
    /// 200-point column at the end.
    static layout::BlockPtr header(const SiteDetails& siteDetails, const ReportContext& context,
                                   const QStringList& testers);
    /// The nine column headings, ruled and filled grey.
    static layout::BlockPtr tableHeader();
    /// One light's line: nine boxes side by side, each in its heading's column, with a thin
    /// grey rule along its bottom.
    static layout::BlockPtr dataRow(const Appliance& record);
    /// The three inspections' pass flags from the print message.
    static EmergencyTests parseTests(const Appliance& record);
    /// True unless all three inspections passed.
    static bool rowIsFail(const Appliance& record);
    /// The defect of a failed line: the first inspection that failed, in words.
    static QString failureReason(const EmergencyTests& tests);
    /// The last box: the defect of a failed line, else the re-test date as stored, or "-".
    static QString defectOrRetest(const Appliance& record);
    /// The light's id: the tag, else the test id, else "-".
    static QString safeId(const Appliance& record);
    /// "Exit Light", "Emergency Light", else the description, else "-".
    static QString lightType(const Appliance& record);

private:
    /// The relative widths of the nine headings, by column index.
    static std::map<int, double> _colWidths();
    /// One 9-point line of `text`, 4 points in from either side (cut at the column's edge).
    static layout::BlockPtr _cellText(const QString& text, layout::Rgb color);
    /// A rounded 45 x 18 PASS (green) or FAIL (red) box, centred in its column.
    static layout::BlockPtr _statusBox(bool passed);
};

}  // namespace qr
