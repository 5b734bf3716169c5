/*
 * Turns the emergency and exit lights among a site's records into a grouped report. Control starts
 * in generate: select filters and sorts a copy, testers are detected from that copy, and
 * ReportFrame receives the groups together with tableHeader and dataRow as callbacks. A line's
 * verdict rests on parseTests, which rowIsFail, defectOrRetest and dataRow apply to the same
 * record, so boxes, colour and wording agree. Headings and lines share one table of widths.
 */
#include "reports/emergency_exit_light_report.h"

#include <algorithm>
#include <iterator>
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

// The title printed at the top of the report and in its file's information.
QString reportTitle() {
    return QStringLiteral("Emergency & Exit Light Report");
}

}  // namespace

namespace {

constexpr double kMargin = 22;
constexpr double kCompanyBoxWidth = 200;
constexpr double kLogoMaxHeight = 70;
constexpr Rgb kNoteColor = Rgb::hex(0x616161);
constexpr Stroke kLineRule{0.3, Rgb::hex(0xBDBDBD)};

// The nine columns' widths in points at the content width of 551 points. The headings and
// every line's boxes are laid out with these same factors, so each box lies in its heading's
// column. At 9 points with 4 points either side, the widths hold the usual texts whole: a
// dd/mm/yyyy date (53 pt), "Emergency Light" (76), "Channel Safety" (70), "Battery Fault
// <90mins" (98) and a re-test date with its time (79).
constexpr double kColumnWidths[] = {56, 56, 78, 74, 46, 46, 46, 46, 103.28};
// The values index kColumnWidths, so their order must match it, the headings in tableHeader and
// the items in dataRow. A new column needs an entry in all four places.
enum Column { kId, kDate, kType, kBrand, kMains, kBattery, kDuration, kResult, kDefect };
// A status column is 46 points wide, so a centred 45-point box leaves half a point on either side
// and neighbouring boxes stay apart.
constexpr double kStatusWidth = 45;

RowItem inColumn(Column column, BlockPtr block) {
    return RowItem::flex(std::move(block), kColumnWidths[column]);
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

// The record's own mark is enough, whatever its name says. Otherwise either word may stand
// anywhere in the lower-cased name, so "EXIT sign" qualifies.
bool EmergencyExitLightReport::isEmergencyOrExitLight(const Appliance& record) {
    if (record.isEmergencyLighting()) return true;
    const QString name = record.applianceName.toLower();
    return name.contains(QStringLiteral("emergency")) || name.contains(QStringLiteral("exit"));
}

// Trimming comes before the empty test, so a tag of spaces falls through to the test id: tag "  "
// with test id " 17 " gives "17". The sort in select uses this same text, so the order follows the
// printed id.
QString EmergencyExitLightReport::safeId(const Appliance& record) {
    QString id = text::trimmed(record.tagId);
    if (id.isEmpty()) id = text::trimmed(record.testId);
    return id.isEmpty() ? QStringLiteral("-") : id;
}

QList<Appliance> EmergencyExitLightReport::select(const QList<Appliance>& records) {
    struct Key {
        qsizetype index;
        QString id;
    };
    // Indices and ids are sorted instead of whole records, which are copied once at the end. An id
    // is worked out once per light rather than at every comparison.
    std::vector<Key> keys;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (isEmergencyOrExitLight(records[i])) keys.push_back(Key{i, safeId(records[i])});
    // Case-sensitive, untrimmed, by UTF-16 code units: blank buildings come first.
    std::stable_sort(keys.begin(), keys.end(), [&records](const Key& a, const Key& b) {
        const Appliance& x = records[a.index];
        const Appliance& y = records[b.index];
        if (const int c = QString::compare(x.building, y.building); c != 0) return c < 0;
        if (const int c = QString::compare(x.room, y.room); c != 0) return c < 0;
        // Ids decide only when building and room are equal. They compare as text, so "10" comes
        // before "2"; lights equal in all three keep their incoming order because the sort is
        // stable.
        return QString::compare(a.id, b.id) < 0;
    });
    QList<Appliance> selected;
    selected.reserve(qsizetype(keys.size()));
    for (const Key& key : keys) selected << records[key.index];
    return selected;
}

// Names that are not blank go in untrimmed, with two spaces between them: a blank building with
// room "Hall" gives "NO BUILDING  Hall".
QString EmergencyExitLightReport::locationLabel(const Appliance& record) {
    const QString building =
        text::isBlank(record.building) ? QStringLiteral("NO BUILDING") : record.building;
    const QString room = text::isBlank(record.room) ? QStringLiteral("NO ROOM") : record.room;
    return building + QStringLiteral("  ") + room;
}

// Lower-casing makes case irrelevant, but the spacing inside the phrases must match. A missing
// phrase counts as not passed: "Mains Test: Pass, Emergency Test: Fail" gives true, false, false,
// and an empty message gives three false flags.
EmergencyTests EmergencyExitLightReport::parseTests(const Appliance& record) {
    const QString message = record.printMessage.toLower();
    const bool emergency = message.contains(QStringLiteral("emergency test: pass"));
    // The instruments write one emergency result for both changeover and duration.
    return EmergencyTests{message.contains(QStringLiteral("mains test: pass")), emergency,
                          emergency};
}

// A pass needs evidence for all three tests, so a light without a print message makes a failed
// line.
bool EmergencyExitLightReport::rowIsFail(const Appliance& record) {
    const EmergencyTests tests = parseTests(record);
    return !(tests.mains && tests.battery && tests.duration);
}

// The order of the checks decides which defect is shown: when mains and battery both failed, the
// line says "Not working on mains". With all passed the text is empty, which defectOrRetest avoids
// printing by asking rowIsFail first.
QString EmergencyExitLightReport::failureReason(const EmergencyTests& tests) {
    if (!tests.mains) return QStringLiteral("Not working on mains");
    if (!tests.battery) return QStringLiteral("Battery Fault <90mins");
    if (!tests.duration) return QStringLiteral("Battery lasted less than 90 minutes");
    return QString();
}

QString EmergencyExitLightReport::defectOrRetest(const Appliance& record) {
    if (rowIsFail(record)) return failureReason(parseTests(record));
    // The whole stored text, time included: only the Date column is stripped.
    return text::isBlank(record.retestDate) ? QStringLiteral("-") : record.retestDate;
}

QString EmergencyExitLightReport::lightType(const Appliance& record) {
    const QString description = record.applianceName.toLower();
    // "exit" first: an Emergency Exit Sign is an exit light.
    if (description.contains(QStringLiteral("exit"))) return QStringLiteral("Exit Light");
    if (description.contains(QStringLiteral("emergency"))) return QStringLiteral("Emergency Light");
    // Reached by lights selected through the record's own mark rather than their name. Their
    // description keeps its stored case, as the lower-cased copy serves the searches alone.
    const QString name = text::trimmed(record.applianceName);
    return name.isEmpty() ? QStringLiteral("-") : name;
}

BlockPtr EmergencyExitLightReport::_cellText(const QString& content, Rgb color) {
    TextOptions options;
    options.padding = Insets{4, 0, 4, 0};
    // One line per cell keeps a long defect or brand from wrapping and making its row taller than
    // the others.
    options.maxLines = 1;
    return layout::text(content, Font::normal(9), color, options);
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

BlockPtr EmergencyExitLightReport::dataRow(const Appliance& record) {
    const EmergencyTests tests = parseTests(record);
    // One failed test turns all text cells of the line red, while a status box keeps the colour of
    // its own test: mains passed with emergency failed gives one green box and two red ones.
    const bool failed = rowIsFail(record);
    const Rgb color = failed ? report_colors::kFail : kBlack;
    auto status = [](bool passed) { return align(_statusBox(passed), HAlign::Center); };
    // The items must stand in Column order, since inColumn sets an item's width but not its
    // position.
    const BlockPtr boxes = row(
        {inColumn(kId, _cellText(safeId(record), color)),
         inColumn(kDate, _cellText(ReportFrame::stripDate(record.date), color)),
         inColumn(kType, _cellText(lightType(record), color)),
         inColumn(kBrand,
                  _cellText(record.brand.isEmpty() ? QStringLiteral("-") : record.brand, color)),
         inColumn(kMains, status(tests.mains)), inColumn(kBattery, status(tests.battery)),
         inColumn(kDuration, status(tests.duration)),
         inColumn(kResult,
                  _cellText(failed ? QStringLiteral("FAIL") : QStringLiteral("PASS"), color)),
         inColumn(kDefect, _cellText(defectOrRetest(record), color))},
        RowOptions{VAlign::Center, 0});
    // The padding belongs to the inner box so that the rule lies below it: 4 points, the 18-point
    // status boxes, 4 points, then the rule.
    BoxOptions spaced;
    spaced.padding = Insets{0, 4, 0, 4};
    // The outer box keeps a line and its rule together on one page.
    return box(column({box(boxes, spaced), rule(kLineRule)}), BoxOptions{});
}

std::map<int, double> EmergencyExitLightReport::_colWidths() {
    std::map<int, double> factors;
    for (int i = 0; i < int(std::size(kColumnWidths)); ++i) factors[i] = kColumnWidths[i];
    return factors;
}

BlockPtr EmergencyExitLightReport::tableHeader() {
    static const QStringList headings{
        QStringLiteral("Tag ID"), QStringLiteral("Date"),   QStringLiteral("Type"),
        QStringLiteral("Brand"),  QStringLiteral("Mains"),  QStringLiteral("Battery"),
        QStringLiteral("90 Min"), QStringLiteral("Result"), QStringLiteral("Defect / Re-test")};
    return ReportFrame::columnHeaderTable(headings, TableOptions::fromMap(_colWidths()), 0.7);
}

BlockPtr EmergencyExitLightReport::header(const SiteDetails& siteDetails,
                                          const ReportContext& context,
                                          const QStringList& testers) {
    const ReportSettings& settings = context.settings;
    BlockPtr site = column({layout::text(reportTitle(), Font::bold(22)), gap(12),
                            layout::text(siteDetails.siteName, Font::normal(11)),
                            layout::text(siteDetails.address, Font::normal(11)), gap(10)});
    std::vector<BlockPtr> company;
    // Without a logo no room is reserved for one, and the column starts with the 6-point gap.
    if (settings.logoBytes) {
        company.push_back(align(ReportFrame::logoImage(*settings.logoBytes, context.logoPath,
                                                       kCompanyBoxWidth, kLogoMaxHeight),
                                HAlign::Right));
    }
    company.push_back(gap(6));
    for (const QString& line : {settings.companyName, settings.phoneNumber, settings.emailAddress})
        company.push_back(layout::text(line, Font::normal(11), kBlack, rightAligned()));
    company.push_back(
        layout::text(QStringLiteral("Tested by: ") + testers.join(QStringLiteral(", ")),
                     Font::normal(10), kBlack, rightAligned()));
    // The site column is the one flexible item and takes what the fixed 200 points leave: 351.28
    // of a 551.28-point content width.
    return row({RowItem::flex(std::move(site)),
                RowItem::fixed(kCompanyBoxWidth, column(std::move(company)))},
               RowOptions{VAlign::Top, 0});
}

QString EmergencyExitLightReport::generate(QList<Appliance>& records,
                                           const SiteDetails& siteDetails,
                                           const ReportContext& context) {
    // The rest of the method works on this copy. Testers are detected from it too, so someone who
    // tested just other appliances is not named in this report.
    const QList<Appliance> selected = select(records);
    GroupedReport report;
    report.margin = kMargin;
    report.footerSpaceAbove = 0;
    report.header = header(siteDetails, context, ReportFrame::detectTesters(selected));
    report.gapAfterHeader = 18;
    // This and recordRow are passed as functions, so the frame can build headings and lines where
    // it needs them. Both must work without anything from this call beyond the record they are
    // given.
    report.body.tableHeader = &tableHeader;
    report.body.gapAfterTableHeader = 6;
    report.body.groupTitleSize = 11;
    report.body.recordRow = &dataRow;
    report.body.subTotalPrefix = QStringLiteral("Sub-total: ");
    report.body.gapAfterGroup = 16;
    report.closing = layout::text(closingNote(), Font::normal(10), kNoteColor);
    report.outputFolder = context.outputFolder;
    report.cancel = context.cancel;
    report.keepPages = context.keepPages;
    report.filePrefix = filePrefix();
    report.info = ReportFrame::documentInfo(reportTitle(), siteDetails, context);
    // The grouping needs the list in select's order, and gets this report's own label function as
    // its key.
    return ReportFrame::writeGroupedReport(ReportFrame::groupByLocation(selected, &locationLabel),
                                           report);
}

}  // namespace qr
