#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

#include "models/appliance.h"
#include "models/report_context.h"
#include "models/site_details.h"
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
    /// The same with the stored settings, into the documents folder.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/Emergency_Exit_Light_Report_"); }

    /// The note that closes the report in place of a total.
    static QString closingNote();

    // The pieces below are public for tests.

    /// An emergency or exit light: so marked by its test record, or named so.
    static bool _isEmergencyOrExitLight(const Appliance& record);
    /// The lights among the records, by building, room and id as stored (character codes).
    static QList<Appliance> _select(const QList<Appliance>& records);
    /// The group key: building and room, "NO BUILDING" / "NO ROOM" standing in for blanks.
    static QString _locationLabel(const Appliance& record);
    /// The report's own header: title and site at the start, logo, company and testers in a
    /// 200-point column at the end.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QStringList& testers);
    /// The nine column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
    /// The relative widths of the nine headings, by column index.
    static std::map<int, double> _colWidths();
    /// One light's line: nine boxes side by side with a thin grey rule along its bottom. The
    /// brand and defect / re-test boxes give up the width the nine lack on the page.
    static layout::BlockPtr _dataRow(const Appliance& record);
    /// The three inspections' pass flags from the print message.
    static EmergencyTests _parseTests(const Appliance& record);
    /// True unless all three inspections passed.
    static bool _rowIsFail(const Appliance& record);
    /// The defect of a failed line: the first inspection that failed, in words.
    static QString _failureReason(const EmergencyTests& tests);
    /// The last box: the defect of a failed line, else the re-test date as stored, or "-".
    static QString _defectOrRetest(const Appliance& record);
    /// The light's id: the tag, else the test id, else "-".
    static QString _safeId(const Appliance& record);
    /// "Exit Light", "Emergency Light", else the description, else "-".
    static QString _lightType(const Appliance& record);
    /// A slot of `width` points holding one 9-point line of `text` (cut at the slot's edge).
    static layout::RowItem _fixedText(const QString& text, layout::Rgb color, double width);
    /// A rounded 45 x 18 PASS (green) or FAIL (red) box.
    static layout::BlockPtr _statusBox(bool passed);
    /// The date part of a date and time.
    static QString _stripDate(const QString& text);
    /// The distinct operator names in character-code order.
    static QStringList _detectTesters(const QList<Appliance>& records);
};

}  // namespace qr
