#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <map>
#include <optional>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/table_block.h"

namespace qr {

/// A one-page summary of a job: how many items were tested in each category, and how the
/// tests spread over the standard retest periods.
class TotalsReport {
public:
    /// The retest periods in months, in the order the retest table lists them.
    static constexpr std::array<int, 9> kPeriods{0, 1, 3, 6, 12, 24, 36, 48, 60};

    /// The counts behind the report. Every map holds all nine periods, starting at 0.
    struct Totals {
        qint64 sphCount = 0;
        qint64 threePhaseCount = 0;
        qint64 rcdCount = 0;
        qint64 emergencyCount = 0;
        qint64 microwaveCount = 0;
        std::map<int, qint64> sphByPeriod;
        std::map<int, qint64> threePhaseByPeriod;
        std::map<int, qint64> rcdByPeriod;
        std::map<int, qint64> emergencyByPeriod;
        std::map<int, qint64> microwaveByPeriod;
        qint64 baseTotal = 0;
    };

    /// Writes the report into the context's output folder and returns the file's path. The
    /// records are neither filtered nor reordered. Throws qr::Error (writing nothing) when the
    /// logo is not an image, the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/Totals_Report_"); }

    /// Counts every record in exactly one category, and in its retest period when it has one.
    static Totals computeTotals(const QList<Appliance>& records);
    /// The retest period nearest to a record's period text (ties to the shorter period), or
    /// nothing when the text holds no number.
    static std::optional<int> periodBucket(const QString& period);
    /// True when the name, brand or tag says three-phase.
    static bool is3PH(const Appliance& record);
    /// The category table with its TOTAL line.
    static layout::BlockPtr totalsTable(const Totals& totals);

private:
    /// The header block: title, flush logo, info rows, and the site's own tester text.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context);
    /// A bold 14-point title centred across the page with 6 points above and below.
    static layout::BlockPtr _sectionHeader(const QString& title);
    /// The table of counts per retest period with its TOTAL line.
    static layout::BlockPtr _retestTable(const Totals& totals);
    /// One category row: the label, and the count bold against the right edge.
    static layout::TableRow _row(const QString& label, qint64 count);
    /// A table cell: 10 pt, optionally bold, with 6 points all round.
    static layout::BlockPtr _cell(const QString& text, bool bold = false);
};

}  // namespace qr
