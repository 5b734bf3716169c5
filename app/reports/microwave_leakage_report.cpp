/*
 * Builds the PDF report of microwave ovens tested for leakage alone. The records that pass the
 * filter are copied, sorted by location and grouped, and ReportFrame lays out the groups and
 * writes the file. This code supplies the parts that differ between reports: the header, the
 * column headings, a function that turns one record into a row, and the closing total. Headings
 * and rows take their widths from the same map, so the columns line up.
 */
#include "reports/microwave_leakage_report.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "core/locations/location_order.h"
#include "core/records/report_selection.h"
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
    return QStringLiteral("Microwave Leakage Test Report");
}

}  // namespace

namespace {

constexpr double kMargin = 22;
constexpr double kCellSize = 9;
constexpr Insets kCellPadding = Insets::all(4);

// Rows keep only their texts; the style is shared by all of them.
std::shared_ptr<const TextRowStyle> rowStyle() {
    // Built once, on the first call; later rows get the same pointer, so nothing here may depend
    // on a single record.
    static const auto style = [] {
        auto s = std::make_shared<TextRowStyle>();
        s->factors = TableOptions::fromMap(MicrowaveLeakageReport::colWidths());
        s->face = FontFace::Helvetica;
        s->size = kCellSize;
        s->padding = kCellPadding;
        s->maxLines = 1;
        return std::shared_ptr<const TextRowStyle>(std::move(s));
    }();
    return style;
}

}  // namespace

bool MicrowaveLeakageReport::isMicrowaveLeakage(const Appliance& record) {
    return isMicrowaveLeakageTest(record);
}

QList<Appliance> MicrowaveLeakageReport::_select(const QList<Appliance>& records) {
    QList<Appliance> selected;
    for (const Appliance& record : records)
        if (isMicrowaveLeakage(record)) selected << record;
    // Groups are later formed in order of first appearance, so this sort also sets the order of
    // the group titles.
    sortByLocation(selected);
    return selected;
}

std::map<int, double> MicrowaveLeakageReport::colWidths() {
    // Shares of the sum, 8.6: the appliance column gets 2.2 / 8.6, about 26% of the width.
    return {{0, 1.5}, {1, 1.1}, {2, 2.2}, {3, 1.6}, {4, 1.0}, {5, 1.2}};
}

BlockPtr MicrowaveLeakageReport::_tableHeader() {
    static const QStringList headings{
        QStringLiteral("Test ID"), QStringLiteral("Date"),   QStringLiteral("Appliance"),
        QStringLiteral("Brand"),   QStringLiteral("Result"), QStringLiteral("Leakage mW\u00B2")};
    return ReportFrame::columnHeaderTable(headings, TableOptions::fromMap(colWidths()), 0.7);
}

BlockPtr MicrowaveLeakageReport::header(const SiteDetails& siteDetails,
                                        const ReportContext& context, const QStringList& testers) {
    return ReportFrame::headerBlock(reportTitle(), 22, LogoPlacement::Flush, siteDetails, context,
                                    ReportFrame::testerColumn(siteDetails.email, testers, 8, 0));
}

QStringList MicrowaveLeakageReport::cellTexts(const Appliance& record) {
    // The order must match the headings in `_tableHeader`. Only an empty test ID falls back to the
    // tag ID; one made of spaces is kept.
    return {record.testId.isEmpty() ? record.tagId : record.testId,
            ReportFrame::stripDate(record.date),
            record.applianceName,
            record.brand,
            record.result,
            record.leakageResult};
}

BlockPtr MicrowaveLeakageReport::cell(const QString& content, Rgb color) {
    TextOptions options;
    // Size, padding and line limit repeat those of `rowStyle`, which `dataRow` uses instead of
    // this method; change both together.
    options.padding = kCellPadding;
    options.maxLines = 1;
    return layout::text(content, Font::normal(kCellSize), color, options);
}

BlockPtr MicrowaveLeakageReport::dataRow(const Appliance& record) {
    const Rgb color = record.isFailed() ? report_colors::kFail : kBlack;
    const QStringList cells = cellTexts(record);
    return textRow(rowStyle(), std::vector<QString>(cells.begin(), cells.end()), color);
}

QString MicrowaveLeakageReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                                         const ReportContext& context) {
    // The location groups hold pointers into this list, so it must stay alive and unchanged until
    // the report is written. When no record passes, the report still has its header and a total of
    // 0, but no column headings.
    const QList<Appliance> selected = _select(records);
    GroupedReport report;
    report.margin = kMargin;
    report.header = header(siteDetails, context, ReportFrame::detectTesters(selected));
    // Called before the first group and again at the top of each later page.
    report.body.tableHeader = &_tableHeader;
    report.body.gapAfterTableHeader = 6;
    report.body.groupTitleSize = 11;
    report.body.recordRow = &dataRow;
    report.body.gapAfterGroup = 20;
    report.closing = ReportFrame::rightAligned(
        QStringLiteral("TOTAL MICROWAVE LEAKAGE TESTS: %1").arg(selected.size()), Font::bold(16),
        kBlack);
    report.outputFolder = context.outputFolder;
    report.cancel = context.cancel;
    report.keepPages = context.keepPages;
    // Starts with the slash that joins it to the folder; the time in milliseconds and ".pdf"
    // follow it.
    report.filePrefix = filePrefix();
    report.info = ReportFrame::documentInfo(reportTitle(), siteDetails, context);
    return ReportFrame::writeGroupedReport(ReportFrame::groupByLocation(selected), report);
}

}  // namespace qr
