#include "reports/microwave_leakage_report.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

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

constexpr double kMargin = 22;
constexpr double kCellSize = 9;
constexpr Insets kCellPadding = Insets::all(4);

// Rows keep only their texts; the style is shared by all of them.
std::shared_ptr<const TextRowStyle> rowStyle() {
    static const auto style = [] {
        auto s = std::make_shared<TextRowStyle>();
        s->factors = TableOptions::fromMap(MicrowaveLeakageReport::_colWidths());
        s->face = FontFace::Helvetica;
        s->size = kCellSize;
        s->padding = kCellPadding;
        s->maxLines = 1;
        return std::shared_ptr<const TextRowStyle>(std::move(s));
    }();
    return style;
}

// A mantissa's value as a double would hold it: too large is infinite, too small is zero.
double decimalValue(const QByteArray& unsignedText, bool negative) {
    double value = 0;
    const char* end = unsignedText.constData() + unsignedText.size();
    const auto [ptr, error] = std::from_chars(unsignedText.constData(), end, value);
    if (error == std::errc::result_out_of_range) {
        const bool tiny = unsignedText.contains("e-") || unsignedText.contains("E-");
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || ptr != end) {
        return std::numeric_limits<double>::quiet_NaN();  // cannot happen after the pattern
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<double> MicrowaveLeakageReport::_parseNumber(const QString& value) {
    static const QRegularExpression number(QStringLiteral(
        "^([+-]?)(NaN|Infinity|(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)$"));
    const QRegularExpressionMatch match = number.match(text::trimmedView(value));
    if (!match.hasMatch()) return std::nullopt;
    const bool negative = match.capturedView(1) == QLatin1String("-");
    const QStringView body = match.capturedView(2);
    if (body == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (body == QLatin1String("Infinity"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    return decimalValue(body.toLatin1(), negative);
}

bool MicrowaveLeakageReport::_isMicrowaveLeakage(const Appliance& record) {
    if (!record.applianceName.toLower().contains(QStringLiteral("microwave"))) return false;
    const std::optional<double> leakage = _parseNumber(record.leakageResult);
    // NaN is not "less than or equal to zero", so it counts.
    if (!leakage || *leakage <= 0) return false;
    return text::isBlank(record.earthBondResult) && text::isBlank(record.insulationResult) &&
           text::isBlank(record.polarityResult) && text::isBlank(record.rcdResult);
}

QList<Appliance> MicrowaveLeakageReport::_select(const QList<Appliance>& records) {
    QList<Appliance> selected;
    for (const Appliance& record : records)
        if (_isMicrowaveLeakage(record)) selected << record;
    ReportFrame::_sortByLocation(selected);
    return selected;
}

std::map<int, double> MicrowaveLeakageReport::_colWidths() {
    return {{0, 1.5}, {1, 1.1}, {2, 2.2}, {3, 1.6}, {4, 1.0}, {5, 1.2}};
}

BlockPtr MicrowaveLeakageReport::_tableHeader() {
    static const QStringList headings{
        QStringLiteral("Test ID"), QStringLiteral("Date"),   QStringLiteral("Appliance"),
        QStringLiteral("Brand"),   QStringLiteral("Result"), QStringLiteral("Leakage mW\u00B2")};
    return ReportFrame::_columnHeaderTable(headings, TableOptions::fromMap(_colWidths()), 0.7);
}

QString MicrowaveLeakageReport::_locationLabel(const Appliance& record) {
    return ReportFrame::_locationLabel(record);
}

QString MicrowaveLeakageReport::_stripDate(const QString& value) {
    return ReportFrame::_stripDate(value);
}

QStringList MicrowaveLeakageReport::_detectTesters(const QList<Appliance>& records) {
    return ReportFrame::_detectTesters(records);
}

BlockPtr MicrowaveLeakageReport::_header(const SiteDetails& siteDetails,
                                         const ReportContext& context, const QStringList& testers) {
    return ReportFrame::_headerBlock(QStringLiteral("Microwave Leakage Test Report"), 22,
                                     LogoPlacement::Flush, siteDetails, context,
                                     ReportFrame::_testerColumn(siteDetails.email, testers, 8, 0));
}

QStringList MicrowaveLeakageReport::_cellTexts(const Appliance& record) {
    return {record.testId.isEmpty() ? record.tagId : record.testId,
            _stripDate(record.date),
            record.applianceName,
            record.brand,
            record.result,
            record.leakageResult};
}

BlockPtr MicrowaveLeakageReport::_cell(const QString& content, Rgb color) {
    TextOptions options;
    options.padding = kCellPadding;
    options.maxLines = 1;
    return layout::text(content, Font::normal(kCellSize), color, options);
}

BlockPtr MicrowaveLeakageReport::_dataRow(const Appliance& record) {
    // Exactly "fail" in any case: "Failed" or "Fail " stay black.
    const Rgb color =
        record.result.toLower() == QStringLiteral("fail") ? report_colors::kFail : kBlack;
    const QStringList cells = _cellTexts(record);
    return textRow(rowStyle(), std::vector<QString>(cells.begin(), cells.end()), color);
}

QString MicrowaveLeakageReport::generate(QList<Appliance>& records,
                                         const SiteDetails& siteDetails) {
    return generate(records, siteDetails, ReportContext::fromStore());
}

QString MicrowaveLeakageReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                                         const ReportContext& context) {
    const QList<Appliance> selected = _select(records);
    GroupedReport report;
    report.margin = kMargin;
    report.header = _header(siteDetails, context, _detectTesters(selected));
    report.body.tableHeader = &_tableHeader;
    report.body.gapAfterTableHeader = 6;
    report.body.groupTitleSize = 11;
    report.body.recordRow = &_dataRow;
    report.body.gapAfterGroup = 20;
    report.closing = ReportFrame::_rightAligned(
        QStringLiteral("TOTAL MICROWAVE LEAKAGE TESTS: %1").arg(selected.size()), Font::bold(16),
        kBlack);
    report.outputFolder = context.outputFolder;
    report.filePrefix = filePrefix();
    return ReportFrame::_writeGroupedReport(
        ReportFrame::_groupByLocation(selected, &_locationLabel), report);
}

}  // namespace qr
