/*
 * Prints the records it is given as red one-line rows under building and room groups, ending with
 * a count. The caller's list is sorted first, then ReportFrame gets the groups with _tableHeader
 * and buildFailRows as callbacks. Rows share one style object, whose widths come from the same
 * _colWidths as the headings, so the columns line up.
 */
#include "reports/fails_report.h"

#include <memory>

#include "core/locations/location_order.h"
#include "reports/layout/document.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"
#include "reports/layout/text_row.h"
#include "reports/report_frame.h"

namespace qr {

using namespace layout;

namespace {

// The title printed at the top of the report and in its file's information.
QString reportTitle() {
    return QStringLiteral("Fails Report");
}

}  // namespace

namespace {

constexpr double kMargin = 24;

}  // namespace

// The factors add up to 9.6, so the reason column, at 3.2, gets a third of the width.
std::map<int, double> FailsReport::_colWidths() {
    return {{0, 1}, {1, 1.2}, {2, 2.8}, {3, 1.4}, {4, 3.2}};
}

BlockPtr FailsReport::_tableHeader() {
    static const QStringList headings{QStringLiteral("Test ID"), QStringLiteral("Date"),
                                      QStringLiteral("Appliance"), QStringLiteral("Brand"),
                                      QStringLiteral("Reason")};
    return ReportFrame::columnHeaderTable(headings, TableOptions::fromMap(_colWidths()), 1);
}

std::shared_ptr<const TextRowStyle> FailsReport::_rowStyle() {
    // Built on the first call and then shared as const, so a long report does not build a style
    // for each row. A change to it here affects all rows.
    static const auto style = [] {
        auto s = std::make_shared<TextRowStyle>();
        s->factors = TableOptions::fromMap(_colWidths());
        s->face = FontFace::Helvetica;
        s->sizeFor = &_cellFontSize;
        s->padding = Insets::symmetric(4, 2);
        s->maxLines = 1;
        return std::shared_ptr<const TextRowStyle>(std::move(s));
    }();
    return style;
}

double FailsReport::_cellFontSize(QStringView content) {
    const qsizetype length = content.size();  // UTF-16 code units
    // The limits are inclusive: 25 units give 10 points, 26 give 9 and 61 give 7. A character
    // outside the basic plane counts as two.
    if (length <= 25) return 10;
    if (length <= 40) return 9;
    if (length <= 60) return 8;
    return 7;
}

BlockPtr FailsReport::_header(const SiteDetails& siteDetails, const ReportContext& context,
                              const QStringList& testers) {
    return ReportFrame::headerBlock(reportTitle(), 20, LogoPlacement::Centred, siteDetails, context,
                                    ReportFrame::testerColumn(siteDetails.email, testers, 8, 2));
}

QStringList FailsReport::cellTexts(const Appliance& record) {
    // The test id comes first and the tag stands in only when it is empty; an id of spaces is
    // kept. The order of the texts must match the headings.
    return {record.testId.isEmpty() ? record.tagId : record.testId,
            ReportFrame::stripTime(record.date), record.applianceName, record.brand,
            record.failReason};
}

BlockPtr FailsReport::buildFailRows(const Appliance& record) {
    const QStringList cells = cellTexts(record);
    return textRow(_rowStyle(), std::vector<QString>(cells.begin(), cells.end()),
                   report_colors::kFail);
}

QString FailsReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                              const ReportContext& context) {
    // Must come before the grouping below, which takes the records in this order. The caller sees
    // the new order too.
    sortByLocation(records);
    GroupedReport report;
    report.margin = kMargin;
    report.header = _header(siteDetails, context, ReportFrame::detectTesters(records));
    report.body.tableHeader = &_tableHeader;
    report.body.groupTitleSize = 10;
    report.body.recordRow = &buildFailRows;
    report.body.subTotalColor = report_colors::kFail;
    report.body.gapAfterGroup = 24;
    // Counts the whole list without looking at results, so it matches the printed rows only
    // because no record is filtered out here.
    report.closing = ReportFrame::rightAligned(
        QStringLiteral("TOTAL FAILS: %1").arg(records.size()), Font::bold(16), kBlack);
    report.outputFolder = context.outputFolder;
    report.cancel = context.cancel;
    report.keepPages = context.keepPages;
    report.filePrefix = filePrefix();
    report.info = ReportFrame::documentInfo(reportTitle(), siteDetails, context);
    return ReportFrame::writeGroupedReport(ReportFrame::groupByLocation(records), report);
}

}  // namespace qr
