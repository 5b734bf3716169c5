/*
 * Builds the appliance register as a GroupedReport and hands it to ReportFrame to be written.
 * generate sorts the records by location, makes the header and the closing total from the whole
 * list, and passes _tableHeader and buildRows as functions for the table parts. The columns are
 * tied together by position: colWidths, the headings and cellTexts each describe the same seven,
 * in the same order.
 */
#include "reports/appliance_register_report.h"

#include <memory>

#include "core/locations/location_order.h"
#include "core/text_rules.h"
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
    return QStringLiteral("Appliance Register Report");
}

}  // namespace

namespace {

constexpr double kMargin = 24;

// Cell style shared by every data row of a run; one per process is enough since it never
// changes.
std::shared_ptr<const TextRowStyle> rowStyle() {
    // Built on the first call and shared from then on; the initialisation of a function's static
    // runs once even when threads meet here.
    static const auto style = [] {
        auto s = std::make_shared<TextRowStyle>();
        s->factors = TableOptions::fromMap(ApplianceRegisterReport::colWidths());
        s->face = FontFace::Helvetica;
        s->size = 8;
        s->padding = Insets::symmetric(4, 2);
        return std::shared_ptr<const TextRowStyle>(std::move(s));
    }();
    return style;
}

}  // namespace

// Keys are column indexes from 0. The rows and the heading both take their widths from here, which
// keeps them lined up.
std::map<int, double> ApplianceRegisterReport::colWidths() {
    return {{0, 1.4}, {1, 1.3}, {2, 0.9}, {3, 2.7}, {4, 2.2}, {5, 1.2}, {6, 1.8}};
}

BlockPtr ApplianceRegisterReport::_tableHeader() {
    static const QStringList headings{QStringLiteral("Test ID"),    QStringLiteral("Date"),
                                      QStringLiteral("Period"),     QStringLiteral("Appliance"),
                                      QStringLiteral("Brand/Make"), QStringLiteral("Result"),
                                      QStringLiteral("Retest Date")};
    return ReportFrame::columnHeaderTable(headings, TableOptions::fromMap(colWidths()), 1);
}

BlockPtr ApplianceRegisterReport::verticalTesterRow(const QString& left, const QString& testers) {
    QStringList names;
    // Splitting an empty text would give one empty name, so it is skipped and the list stays
    // empty. "A, B" gives "A" and "B".
    if (!testers.isEmpty()) {
        for (const QString& piece : testers.split(QLatin1Char(','))) names << text::trimmed(piece);
    }
    return ReportFrame::testerColumn(left, names, 9, 2);
}

BlockPtr ApplianceRegisterReport::_header(const SiteDetails& siteDetails,
                                          const ReportContext& context,
                                          const QList<Appliance>& records) {
    return ReportFrame::headerBlock(
        reportTitle(), 20, LogoPlacement::Centred, siteDetails, context,
        verticalTesterRow(siteDetails.email, ReportFrame::detectTester(records)));
}

QStringList ApplianceRegisterReport::cellTexts(const Appliance& record) {
    // A record without a test ID shows its tag ID in the first column.
    return {record.testId.isEmpty() ? record.tagId : record.testId,
            ReportFrame::stripTime(record.date),
            record.period,
            record.applianceName,
            record.brand,
            record.result,
            ReportFrame::stripTime(record.retestDate)};
}

BlockPtr ApplianceRegisterReport::cell(const QString& content, Rgb colour) {
    TextOptions options;
    // Same padding and text size as in rowStyle; a change to one needs the other to keep cells
    // alike.
    options.padding = Insets::symmetric(4, 2);
    return layout::text(content, Font::normal(8), colour, options);
}

BlockPtr ApplianceRegisterReport::buildRows(const Appliance& record) {
    const QStringList cells = cellTexts(record);
    // One colour serves the whole row, so a failed record stands out in every column.
    return textRow(rowStyle(), std::vector<QString>(cells.begin(), cells.end()),
                   record.isFailed() ? report_colors::kFail : kBlack);
}

QString ApplianceRegisterReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                                          const ReportContext& context) {
    // Reorders the caller's own list, which keeps the new order after the call.
    sortByLocation(records);
    GroupedReport report;
    report.margin = kMargin;
    report.header = _header(siteDetails, context, records);
    report.body.tableHeader = &_tableHeader;
    report.body.groupTitleSize = 10;
    report.body.recordRow = &buildRows;
    report.body.gapAfterGroup = 24;
    // Counts every record, failed ones too: three records give "TOTAL-TESTED: 3".
    report.closing = ReportFrame::rightAligned(
        QStringLiteral("TOTAL-TESTED: %1").arg(records.size()), Font::bold(16));
    report.outputFolder = context.outputFolder;
    report.cancel = context.cancel;
    report.keepPages = context.keepPages;
    report.filePrefix = filePrefix();
    report.info = ReportFrame::documentInfo(reportTitle(), siteDetails, context);
    return ReportFrame::writeGroupedReport(ReportFrame::groupByLocation(records), report);
}

}  // namespace qr
