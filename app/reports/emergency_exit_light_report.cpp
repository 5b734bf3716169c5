#include "reports/emergency_exit_light_report.h"

#include <algorithm>
#include <vector>

#include "core/text_rules.h"
#include "reports/layout/box.h"
#include "reports/layout/document.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"
#include "reports/report_frame.h"

namespace qr {

using namespace layout;

namespace {

constexpr double kMargin = 22;
constexpr double kCompanyBoxWidth = 200;
constexpr double kLogoMaxHeight = 70;
constexpr Rgb kNoteColor = Rgb::hex(0x616161);
constexpr Stroke kLineRule{0.3, Rgb::hex(0xBDBDBD)};

// The widths of a line's nine boxes. Together they are 620 points, more than the content
// width. Shrinking all nine alike would cut the dates (12/03/2024 needs 53 points at 9 points
// with its margins) and the type "Emergency Light"; so the boxes with short, known texts keep
// their widths and the two free-text boxes, brand and defect / re-test, share what is left
// in proportion to their widths.
constexpr double kIdWidth = 55;
constexpr double kDateWidth = 55;
constexpr double kTypeWidth = 85;
constexpr double kBrandWidth = 85;
constexpr double kStatusWidth = 45;
constexpr double kResultWidth = 45;
constexpr double kDefectWidth = 160;

// A fixed slot turned into a share of the width the fixed slots leave.
RowItem sharingTheRest(RowItem item) {
    item.sizing = RowItem::Sizing::Flex;
    return item;
}

TextOptions rightAligned() {
    TextOptions options;
    options.align = HAlign::Right;
    return options;
}

}  // namespace

QString EmergencyExitLightReport::closingNote() {
    return QStringLiteral(
        "Emergency and exit lighting was inspected and tested in accordance with AS/NZS 2293.2. "
        "All luminaires were checked for mains operation, battery changeover and 90-minute "
        "duration. Records should be retained for a minimum of 5 years.");
}

bool EmergencyExitLightReport::_isEmergencyOrExitLight(const Appliance& record) {
    if (record.isEmergencyLighting()) return true;
    const QString name = record.applianceName.toLower();
    return name.contains(QStringLiteral("emergency")) || name.contains(QStringLiteral("exit"));
}

QString EmergencyExitLightReport::_safeId(const Appliance& record) {
    QString id = text::trimmed(record.tagId);
    if (id.isEmpty()) id = text::trimmed(record.testId);
    return id.isEmpty() ? QStringLiteral("-") : id;
}

QList<Appliance> EmergencyExitLightReport::_select(const QList<Appliance>& records) {
    struct Key {
        qsizetype index;
        QString id;
    };
    std::vector<Key> keys;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (_isEmergencyOrExitLight(records[i])) keys.push_back(Key{i, _safeId(records[i])});
    // Case-sensitive, untrimmed, by UTF-16 code units: blank buildings come first.
    std::stable_sort(keys.begin(), keys.end(), [&records](const Key& a, const Key& b) {
        const Appliance& x = records[a.index];
        const Appliance& y = records[b.index];
        if (const int c = QString::compare(x.building, y.building); c != 0) return c < 0;
        if (const int c = QString::compare(x.room, y.room); c != 0) return c < 0;
        return QString::compare(a.id, b.id) < 0;
    });
    QList<Appliance> selected;
    selected.reserve(qsizetype(keys.size()));
    for (const Key& key : keys) selected << records[key.index];
    return selected;
}

QString EmergencyExitLightReport::_locationLabel(const Appliance& record) {
    const QString building =
        text::isBlank(record.building) ? QStringLiteral("NO BUILDING") : record.building;
    const QString room = text::isBlank(record.room) ? QStringLiteral("NO ROOM") : record.room;
    return building + QStringLiteral("  ") + room;
}

QString EmergencyExitLightReport::_stripDate(const QString& value) {
    return ReportFrame::_stripDate(value);
}

QStringList EmergencyExitLightReport::_detectTesters(const QList<Appliance>& records) {
    return ReportFrame::_detectTesters(records);
}

EmergencyTests EmergencyExitLightReport::_parseTests(const Appliance& record) {
    const QString message = record.printMessage.toLower();
    const bool emergency = message.contains(QStringLiteral("emergency test: pass"));
    // The instruments write one emergency result for both changeover and duration.
    return EmergencyTests{message.contains(QStringLiteral("mains test: pass")), emergency,
                          emergency};
}

bool EmergencyExitLightReport::_rowIsFail(const Appliance& record) {
    const EmergencyTests tests = _parseTests(record);
    return !(tests.mains && tests.battery && tests.duration);
}

QString EmergencyExitLightReport::_failureReason(const EmergencyTests& tests) {
    if (!tests.mains) return QStringLiteral("Not working on mains");
    if (!tests.battery) return QStringLiteral("Battery Fault <90mins");
    if (!tests.duration) return QStringLiteral("Battery lasted less than 90 minutes");
    return QString();
}

QString EmergencyExitLightReport::_defectOrRetest(const Appliance& record) {
    if (_rowIsFail(record)) return _failureReason(_parseTests(record));
    // The whole stored text, time included: only the Date column is stripped.
    return text::isBlank(record.retestDate) ? QStringLiteral("-") : record.retestDate;
}

QString EmergencyExitLightReport::_lightType(const Appliance& record) {
    const QString description = record.applianceName.toLower();
    // "exit" first: an Emergency Exit Sign is an exit light.
    if (description.contains(QStringLiteral("exit"))) return QStringLiteral("Exit Light");
    if (description.contains(QStringLiteral("emergency"))) return QStringLiteral("Emergency Light");
    const QString name = text::trimmed(record.applianceName);
    return name.isEmpty() ? QStringLiteral("-") : name;
}

RowItem EmergencyExitLightReport::_fixedText(const QString& content, Rgb color, double width) {
    TextOptions options;
    options.padding = Insets{4, 0, 4, 0};
    options.maxLines = 1;
    return RowItem::fixed(width, layout::text(content, Font::normal(9), color, options));
}

BlockPtr EmergencyExitLightReport::_statusBox(bool passed) {
    BoxOptions options;
    options.width = kStatusWidth;
    options.height = 18;
    options.radius = 3;
    options.fill = Rgb::hex(passed ? 0xC8E6C9 : 0xFFCDD2);
    options.border = Stroke{1, Rgb::hex(passed ? 0x4CAF50 : 0xF44336)};
    options.childAlign = HAlign::Center;
    options.childVAlign = VAlign::Center;
    return box(layout::text(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"), Font::bold(8),
                            Rgb::hex(passed ? 0x2E7D32 : 0xC62828)),
               options);
}

BlockPtr EmergencyExitLightReport::_dataRow(const Appliance& record) {
    const EmergencyTests tests = _parseTests(record);
    const bool failed = _rowIsFail(record);
    const Rgb color = failed ? report_colors::kFail : kBlack;
    const BlockPtr boxes = row(
        {_fixedText(_safeId(record), color, kIdWidth),
         _fixedText(_stripDate(record.date), color, kDateWidth),
         _fixedText(_lightType(record), color, kTypeWidth),
         sharingTheRest(_fixedText(record.brand.isEmpty() ? QStringLiteral("-") : record.brand,
                                   color, kBrandWidth)),
         RowItem::fixed(kStatusWidth, _statusBox(tests.mains)),
         RowItem::fixed(kStatusWidth, _statusBox(tests.battery)),
         RowItem::fixed(kStatusWidth, _statusBox(tests.duration)),
         _fixedText(failed ? QStringLiteral("FAIL") : QStringLiteral("PASS"), color, kResultWidth),
         sharingTheRest(_fixedText(_defectOrRetest(record), color, kDefectWidth))},
        RowOptions{VAlign::Center, 0});
    BoxOptions spaced;
    spaced.padding = Insets{0, 4, 0, 4};
    // The outer box keeps a line and its rule together on one page.
    return box(column({box(boxes, spaced), rule(kLineRule)}), BoxOptions{});
}

std::map<int, double> EmergencyExitLightReport::_colWidths() {
    return {{0, 1.1}, {1, 1.0}, {2, 1.4}, {3, 1.4}, {4, 0.8},
            {5, 0.8}, {6, 0.8}, {7, 1.0}, {8, 1.6}};
}

BlockPtr EmergencyExitLightReport::_tableHeader() {
    static const QStringList headings{
        QStringLiteral("Tag ID"), QStringLiteral("Date"),   QStringLiteral("Type"),
        QStringLiteral("Brand"),  QStringLiteral("Mains"),  QStringLiteral("Battery"),
        QStringLiteral("90 Min"), QStringLiteral("Result"), QStringLiteral("Defect / Re-test")};
    return ReportFrame::_columnHeaderTable(headings, TableOptions::fromMap(_colWidths()), 0.7);
}

BlockPtr EmergencyExitLightReport::_header(const SiteDetails& siteDetails,
                                           const ReportContext& context,
                                           const QStringList& testers) {
    const ReportSettings& settings = context.settings;
    BlockPtr site =
        column({layout::text(QStringLiteral("Emergency & Exit Light Report"), Font::bold(22)),
                gap(12), layout::text(siteDetails.siteName, Font::normal(11)),
                layout::text(siteDetails.address, Font::normal(11)), gap(10)});
    std::vector<BlockPtr> company;
    if (settings.logoBytes) {
        company.push_back(align(ReportFrame::_logoImage(*settings.logoBytes, context.logoPath,
                                                        kCompanyBoxWidth, kLogoMaxHeight),
                                HAlign::Right));
    }
    company.push_back(gap(6));
    for (const QString& line : {settings.companyName, settings.phoneNumber, settings.emailAddress})
        company.push_back(layout::text(line, Font::normal(11), kBlack, rightAligned()));
    company.push_back(
        layout::text(QStringLiteral("Tested by: ") + testers.join(QStringLiteral(", ")),
                     Font::normal(10), kBlack, rightAligned()));
    return row({RowItem::flex(std::move(site)),
                RowItem::fixed(kCompanyBoxWidth, column(std::move(company)))},
               RowOptions{VAlign::Top, 0});
}

QString EmergencyExitLightReport::generate(QList<Appliance>& records,
                                           const SiteDetails& siteDetails) {
    return generate(records, siteDetails, ReportContext::fromStore());
}

QString EmergencyExitLightReport::generate(QList<Appliance>& records,
                                           const SiteDetails& siteDetails,
                                           const ReportContext& context) {
    const QList<Appliance> selected = _select(records);
    GroupedReport report;
    report.margin = kMargin;
    report.footerSpaceAbove = 0;
    report.header = _header(siteDetails, context, _detectTesters(selected));
    report.gapAfterHeader = 18;
    report.body.tableHeader = &_tableHeader;
    report.body.gapAfterTableHeader = 6;
    report.body.groupTitleSize = 11;
    report.body.recordRow = &_dataRow;
    report.body.subTotalPrefix = QStringLiteral("Sub-total: ");
    report.body.gapAfterGroup = 16;
    report.closing = layout::text(closingNote(), Font::normal(10), kNoteColor);
    report.outputFolder = context.outputFolder;
    report.filePrefix = filePrefix();
    return ReportFrame::_writeGroupedReport(
        ReportFrame::_groupByLocation(selected, &_locationLabel), report);
}

}  // namespace qr
