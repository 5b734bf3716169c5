/*
 * Builds a report that sorts the records by re-test date and groups them into overdue ones, one
 * group per month, and a last group for those without a readable date. One reference date is
 * worked out first and decides both what is overdue and what the header says. The groups hold
 * pointers into the caller's list, which must stay unchanged until the file is written. A group's
 * title doubles as its key, so the totals tell undated records from due ones by comparing it. Page
 * layout and writing are left to ReportFrame.
 */
#include "reports/retest_due_report.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/records/report_selection.h"
#include "core/text_rules.h"
#include "reports/appliance_register_report.h"
#include "reports/layout/flex.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"
#include "reports/layout/text_row.h"

namespace qr {

using namespace layout;

namespace {

// The title printed at the top of the report and in its file's information.
QString reportTitle() {
    return QStringLiteral("Retest Due Report");
}

}  // namespace

namespace {

constexpr double kMargin = 24;

// Built once and shared by the rows, so it is const. It takes its widths from colWidths(), as the
// heading table does; separate widths would put the cells out of line with their headings.
std::shared_ptr<const TextRowStyle> rowStyle() {
    static const auto style = [] {
        auto s = std::make_shared<TextRowStyle>();
        s->factors = TableOptions::fromMap(RetestDueReport::colWidths());
        s->face = FontFace::Helvetica;
        s->size = 8;
        s->padding = Insets::symmetric(4, 2);
        return std::shared_ptr<const TextRowStyle>(std::move(s));
    }();
    return style;
}

// Pads with zeros: 5 March 2025 gives "05/03/2025".
QString dayMonthYear(const QDate& date) {
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString textKey(const QString& text) {
    return text::trimmed(text).toLower();
}

// Used for both the sort key and the printed cell, so rows run in the order of the ID the reader
// sees.
QString testIdOf(const Appliance& record) {
    return record.testId.isEmpty() ? record.tagId : record.testId;
}

}  // namespace

// The factors add up to 11.5, so the appliance name's 2.6 is about 23% of the width. The keys must
// match the order of the headings and of cellTexts().
std::map<int, double> RetestDueReport::colWidths() {
    return {{0, 1.4}, {1, 2.6}, {2, 1.8}, {3, 1.8}, {4, 1.3}, {5, 1.0}, {6, 1.6}};
}

BlockPtr RetestDueReport::_tableHeader() {
    static const QStringList headings{QStringLiteral("Test ID"),    QStringLiteral("Appliance"),
                                      QStringLiteral("Building"),   QStringLiteral("Room"),
                                      QStringLiteral("Last Test"),  QStringLiteral("Result"),
                                      QStringLiteral("Retest Date")};
    return ReportFrame::columnHeaderTable(headings, TableOptions::fromMap(colWidths()), 1);
}

// Takes `asOf` from the caller instead of working it out again, so the printed date is the one the
// groups were made with.
BlockPtr RetestDueReport::_header(const SiteDetails& siteDetails, const ReportContext& context,
                                  const QList<Appliance>& records, const QDate& asOf) {
    TextOptions spaced;
    spaced.padding = Insets{0, 4, 0, 0};
    BlockPtr dueLine = layout::text(QStringLiteral("Due as of ") + dayMonthYear(asOf),
                                    Font::normal(11), kBlack, spaced);
    return ReportFrame::headerBlock(reportTitle(), 20, LogoPlacement::Centred, siteDetails, context,
                                    ApplianceRegisterReport::verticalTesterRow(
                                        siteDetails.email, ReportFrame::detectTester(records)),
                                    std::move(dueLine));
}

// Counting from the latest test instead of today lets the same records give the same groups when
// the report is made again later. Only the fallback depends on the clock.
QDate RetestDueReport::asOfDate(const QList<Appliance>& records) {
    std::optional<QDateTime> latest = extractLatestTestDate(records);
    return latest ? latest->date() : QDate::currentDate();
}

QString RetestDueReport::groupTitle(const std::optional<QDate>& retest, const QDate& asOf) {
    if (!retest || !retest->isValid()) return noDateTitle();
    // A re-test on the reference day itself is not overdue. With 15 March 2025 as that day, 14
    // March goes under "OVERDUE" and 15 March under "March 2025", so one month can be split
    // between two groups.
    if (*retest < asOf) return QStringLiteral("OVERDUE");
    return QLocale(QLocale::English).monthName(retest->month(), QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(retest->year());
}

LocationGroups RetestDueReport::dueGroups(const QList<Appliance>& records, const QDate& asOf) {
    // Sort keys are worked out once per record, not once per comparison. A record without a
    // readable date sorts after every dated one.
    struct Key {
        qint64 day;
        QString building;
        QString room;
        QString id;
        qsizetype index;
    };
    // The largest possible day number, so the plain comparison of days puts undated records last.
    constexpr qint64 kNoDate = std::numeric_limits<qint64>::max();
    // A job has few buildings and rooms: each text is lower-cased once.
    QHash<QString, QString> lowered;
    // Returns a copy, so a later insert that rearranges the hash cannot affect a key already made.
    auto locationKey = [&lowered](const QString& text) {
        auto known = lowered.constFind(text);
        return known != lowered.constEnd() ? *known : *lowered.insert(text, textKey(text));
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Appliance& r = records[i];
        std::optional<QDateTime> retest = r.retestDateTime();
        keys.push_back(Key{retest ? retest->date().toJulianDay() : kNoDate, locationKey(r.building),
                           locationKey(r.room), textKey(testIdOf(r)), i});
    }
    // The input position settles full ties: equal records keep their original order, which
    // std::sort alone does not promise.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.day != b.day) return a.day < b.day;
        if (int c = QString::compare(a.building, b.building, Qt::CaseSensitive)) return c < 0;
        if (int c = QString::compare(a.room, b.room, Qt::CaseSensitive)) return c < 0;
        if (int c = QString::compare(a.id, b.id, Qt::CaseSensitive)) return c < 0;
        return a.index < b.index;
    });

    LocationGroups groups;
    // Consecutive dates share a title, so the title changes only where the month does.
    qint64 lastDay = std::numeric_limits<qint64>::min();
    for (const Key& key : keys) {
        // The title is worked out only when the day changes. A new day may still give the same
        // title, as two overdue days do, so the title is compared with the last group's before a
        // new group is opened. This relies on the keys being sorted by day.
        if (groups.empty() || key.day != lastDay) {
            std::optional<QDate> date;
            if (key.day != kNoDate) date = QDate::fromJulianDay(key.day);
            QString title = groupTitle(date, asOf);
            if (groups.empty() || groups.back().key != title) groups.push_back({title, {}});
            lastDay = key.day;
        }
        groups.back().records.push_back(&records[key.index]);
    }
    return groups;
}

// The dates are cut as text, not parsed: "12/03/2025 10:30" prints as "12/03/2025". A re-test date
// that cannot be read therefore still shows its first word in the undated group.
QStringList RetestDueReport::cellTexts(const Appliance& record) {
    return {testIdOf(record),
            record.applianceName,
            record.building,
            record.room,
            ReportFrame::stripTime(record.date),
            record.result,
            ReportFrame::stripTime(record.retestDate)};
}

BlockPtr RetestDueReport::buildRows(const Appliance& record) {
    const QStringList cells = cellTexts(record);
    return textRow(rowStyle(), std::vector<QString>(cells.begin(), cells.end()),
                   record.isFailed() ? report_colors::kFail : kBlack);
}

QString RetestDueReport::generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                                  const ReportContext& context) {
    // Worked out once for both groups and header, so the fallback to today cannot change between
    // them at midnight.
    const QDate asOf = asOfDate(records);
    const LocationGroups groups = dueGroups(records, asOf);
    qsizetype due = 0;
    qsizetype undated = 0;
    // Overdue records count as due; undated ones are kept apart. With 3 overdue, 5 in later months
    // and 2 undated, the closing lines read "TOTAL DUE: 8" and "NO RETEST DATE: 2".
    for (const LocationGroup& group : groups) {
        (group.key == noDateTitle() ? undated : due) += qsizetype(group.records.size());
    }

    GroupedReport report;
    report.margin = kMargin;
    report.header = _header(siteDetails, context, records, asOf);
    // Handed over as a function because the headings are needed above the first group and again on
    // later pages.
    report.body.tableHeader = &_tableHeader;
    report.body.groupTitleSize = 10;
    report.body.recordRow = &buildRows;
    report.body.subTotalPrefix = QStringLiteral("Due: ");
    report.body.gapAfterGroup = 24;
    std::vector<BlockPtr> closing{
        ReportFrame::rightAligned(QStringLiteral("TOTAL DUE: %1").arg(due), Font::bold(16))};
    if (undated > 0) {
        closing.push_back(ReportFrame::rightAligned(
            noDateTitle() + QStringLiteral(": %1").arg(undated), Font::bold(16)));
    }
    // One block, so the paginator keeps both lines with the rule above them.
    report.closing = column(std::move(closing));
    report.outputFolder = context.outputFolder;
    report.cancel = context.cancel;
    report.keepPages = context.keepPages;
    report.filePrefix = filePrefix();
    report.info = ReportFrame::documentInfo(reportTitle(), siteDetails, context);
    return ReportFrame::writeGroupedReport(groups, report);
}

}  // namespace qr
