/*
 * Counts the records in five categories and, within each, by re-test period, then prints a table
 * of each count and a closing total. A record goes into exactly one category, and its period text
 * is rounded to the nearest of a fixed set of periods. A record without a readable period counts
 * in its category but in no period, so the second table can add up to less than the first. The
 * totals are computed once and shared by both tables and the closing line. The blocks go into the
 * document in print order, with keepWithNext tying together those that must not be parted.
 */
#include "reports/totals_report.h"

#include <QRegularExpression>
#include <cstdlib>
#include <limits>

#include "core/records/report_selection.h"
#include "core/text_rules.h"
#include "reports/layout/box.h"
#include "reports/layout/document.h"
#include "reports/layout/flex.h"
#include "reports/layout/primitives.h"
#include "reports/layout/text_block.h"
#include "reports/report_frame.h"

namespace qr {

using namespace layout;

namespace {

// The title printed at the top of the report and in its file's information.
QString reportTitle() {
    return QStringLiteral("Totals Report");
}

}  // namespace

namespace {

constexpr double kMargin = 22;
const Stroke kTableRules{0.7, kBlack};

// Every period starts with an entry of 0, because _retestTable() reads the maps with at(), which
// throws on a missing key.
std::map<int, qint64> emptyByPeriod() {
    std::map<int, qint64> out;
    for (int p : TotalsReport::kPeriods) out[p] = 0;
    return out;
}

// The total goes up even without a bucket. A bucket comes from periodBucket(), so it is one of the
// preset periods and adds no new key.
void count(qint64& total, std::map<int, qint64>& byPeriod, std::optional<int> bucket) {
    ++total;
    if (bucket) ++byPeriod[*bucket];
}

BlockPtr spreadLine(const QString& left, const QString& right, const Font& font) {
    return row({RowItem::content(layout::text(left, font)), RowItem::spacer(),
                RowItem::content(layout::text(right, font))});
}

}  // namespace

// Turns a free-text period into one of kPeriods, or nothing when its first word holds no digit. "2
// Years" gives the digits "2", then the letter "y", so 24 months, and then the nearest period.
// "12" has no letter after it and stays 12 months.
std::optional<int> TotalsReport::periodBucket(const QString& period) {
    if (period.isEmpty()) return std::nullopt;
    const qsizetype space = period.indexOf(QLatin1Char(' '));
    QString digits;
    // Only the text before the first space supplies digits, so in "1 Year 6 months" the 6 is
    // ignored and the result is 12 months.
    for (QChar c : QStringView(period).left(space < 0 ? period.size() : space)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    bool ok = false;
    qint64 months = digits.toLongLong(&ok);  // fails past the 64-bit range
    if (digits.isEmpty() || !ok) return std::nullopt;
    // "1 Year", "2yrs", "5 years": the first word after the number says years, not months.
    qsizetype i = 0;
    while (i < period.size() && !period[i].isDigit()) ++i;
    while (i < period.size() && !period[i].isLetter()) ++i;
    // Keeps the multiplication by 12 from overflowing. A larger number stays as it is and lands on
    // the longest period either way.
    constexpr qint64 kMostYears = std::numeric_limits<qint64>::max() / 12;
    if (i < period.size() && period[i].toLower() == QLatin1Char('y') && months <= kMostYears)
        months *= 12;
    int best = kPeriods.front();
    for (int p : kPeriods) {
        // Strictly nearer only: on a tie the earlier, shorter period stays.
        if (std::llabs(months - p) < std::llabs(months - best)) best = p;
    }
    return best;
}

// Searches the three fields as one lower-cased text. The spaces between them stop a name ending in
// "3" and a brand starting with "ph" from reading as "3ph". "3Phase" is found through "3ph".
bool TotalsReport::is3PH(const Appliance& record) {
    const QString all =
        (record.applianceName + QLatin1Char(' ') + record.brand + QLatin1Char(' ') + record.tagId)
            .toLower();
    return all.contains(QLatin1String("3ph")) || all.contains(QLatin1String("3 phase")) ||
           all.contains(QLatin1String("three phase"));
}

TotalsReport::Totals TotalsReport::computeTotals(const QList<Appliance>& records) {
    Totals t;
    for (auto* map : {&t.sphByPeriod, &t.threePhaseByPeriod, &t.rcdByPeriod, &t.emergencyByPeriod,
                      &t.microwaveByPeriod})
        *map = emptyByPeriod();
    for (const Appliance& record : records) {
        const std::optional<int> bucket = periodBucket(record.period);
        // The first match wins, so the order of these tests decides the category: a microwave
        // leakage test with "3ph" in its name counts as microwave, not three-phase. What matches
        // nothing is counted as SPH.
        if (record.isEmergencyLighting()) {
            count(t.emergencyCount, t.emergencyByPeriod, bucket);
        } else if (isMicrowaveLeakageTest(record)) {
            count(t.microwaveCount, t.microwaveByPeriod, bucket);
        } else if (record.isRcdTest()) {
            count(t.rcdCount, t.rcdByPeriod, bucket);
        } else if (is3PH(record)) {
            count(t.threePhaseCount, t.threePhaseByPeriod, bucket);
        } else {
            count(t.sphCount, t.sphByPeriod, bucket);
        }
    }
    // Leaves out microwave and emergency records; whoever needs the full number of tests must add
    // those two counts.
    t.baseTotal = t.sphCount + t.threePhaseCount + t.rcdCount;
    return t;
}

// The tester comes from the site details here, not from the operator names in the records.
BlockPtr TotalsReport::_header(const SiteDetails& siteDetails, const ReportContext& context) {
    return ReportFrame::headerBlock(
        reportTitle(), 22, LogoPlacement::Flush, siteDetails, context,
        ReportFrame::infoRow(siteDetails.email, QStringLiteral("Testers: ") + siteDetails.tester));
}

BlockPtr TotalsReport::_sectionHeader(const QString& title) {
    TextOptions options;
    options.align = HAlign::Center;
    options.padding = Insets{0, 6, 0, 6};
    return layout::text(title, Font::bold(14), kBlack, options);
}

BlockPtr TotalsReport::_cell(const QString& content, bool bold) {
    TextOptions options;
    options.padding = Insets::all(6);
    return layout::text(content, bold ? Font::bold(10) : Font::normal(10), kBlack, options);
}

TableRow TotalsReport::_row(const QString& label, qint64 value) {
    TextOptions right;
    right.align = HAlign::Right;
    right.padding = Insets::all(6);
    return TableRow{
        {_cell(label), layout::text(QString::number(value), Font::bold(10), kBlack, right)},
        std::nullopt};
}

BlockPtr TotalsReport::totalsTable(const Totals& t) {
    std::vector<TableRow> rows{_row(QStringLiteral("SPH Tests"), t.sphCount),
                               _row(QStringLiteral("3PH Tests"), t.threePhaseCount),
                               _row(QStringLiteral("RCDs"), t.rcdCount)};
    // Microwave and emergency rows appear only when there is something to count. Leaving out a
    // zero row does not change the total below.
    if (t.microwaveCount > 0)
        rows.push_back(_row(QStringLiteral("Microwave Leakage Tests"), t.microwaveCount));
    if (t.emergencyCount > 0)
        rows.push_back(_row(QStringLiteral("Emergency / Exit Lights"), t.emergencyCount));
    const qint64 total = t.microwaveCount + t.baseTotal + t.emergencyCount;
    return column({table(std::move(rows), TableOptions{{1, 1}, true, kTableRules}), gap(6),
                   spreadLine(QStringLiteral("TOTAL"), QString::number(total), Font::bold(11))});
}

// Prints a row for every period, even when its counts are all zero. The total covers only records
// with a readable period: of 10 records with one unreadable, it shows 9 while the other totals
// show 10.
BlockPtr TotalsReport::_retestTable(const Totals& t) {
    std::vector<TableRow> rows;
    TableRow headings;
    headings.fill = report_colors::kHeading;
    for (const char* h : {"Period", "SPH", "3PH", "RCD", "Microwave", "Exit", "Total"})
        headings.cells.push_back(_cell(QString::fromLatin1(h), true));
    rows.push_back(std::move(headings));
    qint64 total = 0;
    for (int p : kPeriods) {
        // Must stay in the order of the headings, since the cells are matched to them by position
        // alone. Counts of 4, 1, 2, 0 and 3 give 10 in the last column.
        const qint64 counts[] = {t.sphByPeriod.at(p), t.threePhaseByPeriod.at(p),
                                 t.rcdByPeriod.at(p), t.microwaveByPeriod.at(p),
                                 t.emergencyByPeriod.at(p)};
        TableRow line;
        line.cells.push_back(_cell(QStringLiteral("%1 months").arg(p)));
        qint64 sum = 0;
        for (qint64 c : counts) {
            line.cells.push_back(_cell(QString::number(c)));
            sum += c;
        }
        line.cells.push_back(_cell(QString::number(sum)));
        total += sum;
        rows.push_back(std::move(line));
    }
    TextOptions right;
    right.align = HAlign::Right;
    // The 7 equal widths stand for the label, five counts and the row's sum; a new category needs
    // a heading, a count and a width together.
    return column(
        {table(std::move(rows), TableOptions{std::vector<double>(7, 1), true, kTableRules}), gap(6),
         layout::text(QStringLiteral("TOTAL: %1").arg(total), Font::bold(12), kBlack, right)});
}

QString TotalsReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                               const ReportContext& context) {
    const Totals totals = computeTotals(records);

    Document document(PageSetup::a4(kMargin));
    document.setInfo(ReportFrame::documentInfo(reportTitle(), siteDetails, context));
    // One page as a rule; when the header is tall enough to push the end onto a second page,
    // every page gets its number.
    document.setFooter(ReportFrame::pageNumberFooter(12, true));
    document.add(_header(siteDetails, context));
    document.add(gap(16));
    // Ties the heading to its table, so it cannot be left alone at the foot of a page. The table
    // is not tied to what follows, so a page may end between the two sections.
    document.add(keepWithNext(_sectionHeader(QStringLiteral("Totals Summary"))));
    document.add(align(totalsTable(totals), HAlign::Center, 300));
    document.add(gap(24));
    // The closing total goes over a page end only with the table before it, never alone.
    document.add(keepWithNext(_sectionHeader(QStringLiteral("Retest Period Summary"))));
    // From here each block is tied to the next, down to the closing total. Dropping one link, even
    // the gap's, would let the page break there and part the total from its table.
    document.add(keepWithNext(align(_retestTable(totals), HAlign::Center, 420)));
    document.add(keepWithNext(gap(24)));
    document.add(keepWithNext(ReportFrame::horizontalRule()));
    // The same sum as the first table's TOTAL, so the two printed figures agree.
    const qint64 tests = totals.baseTotal + totals.emergencyCount + totals.microwaveCount;
    document.add(
        ReportFrame::rightAligned(QStringLiteral("TOTAL TESTS: %1").arg(tests), Font::bold(16)));
    return ReportFrame::write(document, context.outputFolder, filePrefix(), context.cancel,
                              context.keepPages);
}

}  // namespace qr
