#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"
#include "reports/report_frame.h"

namespace qr {

/// What falls due for re-test, month by month: every record under "OVERDUE", the month of its
/// re-test date, or "NO RETEST DATE", counted per group and in total. The register's frame,
/// header and colours; the answer to "what is due, and when?" after an inspection.
class RetestDueReport {
public:
    /// Writes the report of `records` (their order is left as it is) into the context's output
    /// folder and returns the file's path. Throws qr::Error (writing nothing) when the logo is
    /// not an image, the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/RetestDue_"); }
    /// The title of the group of records whose re-test date cannot be read.
    static QString noDateTitle() { return QStringLiteral("NO RETEST DATE"); }

    /// The date the report counts from: the date part of the latest test date, or today when
    /// no record has a readable one.
    static QDate asOfDate(const QList<Appliance>& records);
    /// The group a re-test date falls in: "OVERDUE" before `asOf`, else its month and year
    /// ("March 2025", English month names whatever the locale); "NO RETEST DATE" for none.
    static QString groupTitle(const std::optional<QDate>& retest, const QDate& asOf);
    /// The groups in print order (overdue, the months in order, no date), each holding its
    /// records by re-test date, then building, room and test ID (trimmed and lower-cased,
    /// by character codes). Empty groups are left out. Points into `records`.
    static LocationGroups dueGroups(const QList<Appliance>& records, const QDate& asOf);

    /// The seven cell texts of one record, in column order.
    static QStringList cellTexts(const Appliance& record);
    /// The relative widths of the seven columns, by column index.
    static std::map<int, double> colWidths();
    /// One record as a one-row table under the headings, red when the record failed.
    static layout::BlockPtr buildRows(const Appliance& record);

private:
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QList<Appliance>& records, const QDate& asOf);
    static layout::BlockPtr _tableHeader();
};

}  // namespace qr
