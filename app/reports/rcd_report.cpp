#include "reports/rcd_report.h"

#include "core/locations/location_order.h"
#include "core/text_rules.h"
#include "reports/layout/document.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"
#include "reports/report_frame.h"

namespace qr {

using namespace layout;

namespace {

// The title printed at the top of the report and in its file's information.
QString reportTitle() {
    return QStringLiteral("RCD Test Report");
}

}  // namespace

namespace {

constexpr double kMargin = 22;
constexpr QChar kDegree(0x00B0);

// The size of the trip text by the length of what is shown, so that long readings still fit
// the column on their one line.
double tripFontSize(qsizetype shownLength) {
    if (shownLength <= 22) return 8;
    if (shownLength <= 30) return 7;
    return 6;
}

// True when nothing but unit words, separators and white space is left of the value: then
// there are no readings to show.
bool hasNoReadings(const QString& lowered) {
    QString rest = lowered;
    rest.remove(QStringLiteral("30ma"));
    rest.remove(QStringLiteral("ms"));
    for (const QChar c : rest) {
        const bool separator =
            c == QLatin1Char(';') || c == QLatin1Char('|') || c == kDegree || c == QLatin1Char('-');
        if (!separator && !text::isWhiteSpace(c)) return false;
    }
    return true;
}

// The white-space separated pieces of a text, empty pieces dropped.
QStringList pieces(QStringView value) {
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const bool space = i == value.size() || text::isWhiteSpace(value[i]);
        if (space && start >= 0) {
            out << value.mid(start, i - start).toString();
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return out;
}

}  // namespace

std::map<int, double> RCDReport::_colWidths() {
    return {{0, 1.5}, {1, 1.1}, {2, 1.9}, {3, 1.9}, {4, 0.9}, {5, 1.1}, {6, 2.2}};
}

BlockPtr RCDReport::tableHeader() {
    static const QStringList headings{QStringLiteral("Test ID"),   QStringLiteral("Date"),
                                      QStringLiteral("Appliance"), QStringLiteral("Brand"),
                                      QStringLiteral("Result"),    QStringLiteral("Retest"),
                                      QStringLiteral("RCD Trip")};
    return ReportFrame::columnHeaderTable(headings, TableOptions::fromMap(_colWidths()), 0.7);
}

QList<Appliance> RCDReport::_select(const QList<Appliance>& records) {
    QList<Appliance> selected;
    for (const Appliance& record : records)
        if (!text::isBlank(record.rcdResult)) selected << record;
    sortByLocation(selected);
    return selected;
}

BlockPtr RCDReport::header(const SiteDetails& siteDetails, const ReportContext& context,
                           const QStringList& testers) {
    return ReportFrame::headerBlock(reportTitle(), 22, LogoPlacement::Flush, siteDetails, context,
                                    ReportFrame::testerColumn(siteDetails.email, testers, 8, 2));
}

double RCDReport::_cellFontSize(qsizetype length, bool shrinkAggressive) {
    // Upper bounds of the lengths for 10, 9, 8 and 7 points; anything longer gets 6.
    static constexpr qsizetype normal[] = {14, 22, 32, 44};
    static constexpr qsizetype aggressive[] = {12, 18, 28, 38};
    const qsizetype* limits = shrinkAggressive ? aggressive : normal;
    for (int i = 0; i < 4; ++i)
        if (length <= limits[i]) return 10 - i;
    return 6;
}

BlockPtr RCDReport::cell(const QString& content, Rgb color, bool shrinkAggressive) {
    const QString shown = text::trimmed(content);
    TextOptions options;
    options.singleLine = true;
    // 4 points on the left; the text is cut at the cell's outer edge rather than 4 points
    // before it, else a date of 10-point digits (50.04 points) would lose its last digit in
    // the 57-point date columns and print as 12/03/202. A left-aligned single line uses the
    // right margin for nothing else.
    options.padding = Insets{4, 2, 0, 2};
    return layout::text(shown, Font::normal(_cellFontSize(shown.size(), shrinkAggressive)), color,
                        options);
}

BlockPtr RCDReport::tripTimeCell(const QString& rcdResult) {
    const QString lowered = text::trimmed(rcdResult.toLower());
    TextOptions options;
    options.padding = Insets::all(3);
    if (lowered.contains(QStringLiteral("manual")) || hasNoReadings(lowered)) {
        options.singleLine = true;
        return layout::text(QStringLiteral("Manual Trip"), Font::bold(8), kBlack, options);
    }
    QString readings = lowered;
    readings.remove(QStringLiteral("30ma"));
    readings.replace(QLatin1Char('\n'), QLatin1Char(' '));
    readings.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QStringList parts = pieces(text::trimmedView(readings));
    const QString first = parts.value(0) + QStringLiteral("ms");
    const QString second = parts.value(1) + QStringLiteral("ms");
    const QString before = QStringLiteral("0") + kDegree + QStringLiteral(" - ");
    const QString between = QStringLiteral(" | 180") + kDegree + QStringLiteral(" - ");
    const double size = tripFontSize(before.size() + first.size() + between.size() + second.size());
    options.maxLines = 1;
    return layout::text({Span{before, Font::normal(size)}, Span{first, Font::bold(size)},
                         Span{between, Font::normal(size)}, Span{second, Font::bold(size)}},
                        options);
}

QStringList RCDReport::cellTexts(const Appliance& record) {
    return {record.testId.isEmpty() ? record.tagId : record.testId,
            ReportFrame::stripDate(record.date),
            record.applianceName,
            record.brand,
            record.result,
            ReportFrame::stripDate(record.retestDate)};
}

BlockPtr RCDReport::dataRow(const Appliance& record) {
    const Rgb color = record.isFailed() ? report_colors::kFail : kBlack;
    const QStringList texts = cellTexts(record);
    TableRow row;
    for (int column = 0; column < texts.size(); ++column) {
        const bool freeText = column == 2 || column == 3;  // appliance and brand
        row.cells.push_back(cell(texts[column], color, freeText));
    }
    row.cells.push_back(tripTimeCell(record.rcdResult));
    return table({std::move(row)}, TableOptions{TableOptions::fromMap(_colWidths()), false, {}});
}

QString RCDReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context) {
    const QList<Appliance> selected = _select(records);
    GroupedReport report;
    report.margin = kMargin;
    report.header = header(siteDetails, context, ReportFrame::detectTesters(selected));
    report.body.tableHeader = &tableHeader;
    report.body.gapAfterTableHeader = 6;
    report.body.groupTitleSize = 11;
    report.body.recordRow = &dataRow;
    report.body.gapAfterGroup = 20;
    report.closing = ReportFrame::rightAligned(
        QStringLiteral("TOTAL RCD TESTS: %1").arg(selected.size()), Font::bold(16), kBlack);
    report.outputFolder = context.outputFolder;
    report.cancel = context.cancel;
    report.keepPages = context.keepPages;
    report.filePrefix = filePrefix();
    report.info = ReportFrame::documentInfo(reportTitle(), siteDetails, context);
    return ReportFrame::writeGroupedReport(ReportFrame::groupByLocation(selected), report);
}

}  // namespace qr
