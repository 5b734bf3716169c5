// Every grouped report of generated jobs large enough to break pages many times, read back
// with pdftotext: where the pages break, what a client reads at each break.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include "core/csv/csv_parser.h"
#include "core/records/report_csv_adapter.h"
#include "core/records/report_selection.h"
#include "export_generator.h"
#include "report_fixtures.h"
#include "reports/report_generators.h"
#include "reports/retest_due_report.h"

namespace qr {
namespace {

const QString kAddress = QStringLiteral(
    "Unit 4, 27 Harbourside Business Park, 1190 Great Western Highway, Springfield Heights VIC "
    "3030");

QString collapsed(const QString& line) {
    return line.simplified();
}

// The text lines of a page, blank lines left out.
QStringList linesOf(const QString& page) {
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) lines << collapsed(line);
    }
    return lines;
}

// True when every word of `text` appears in `page` in order.
bool containsInOrder(const QString& page, const QString& text) {
    const QString flat = collapsed(page);
    qsizetype from = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        from = flat.indexOf(word, from);
        if (from < 0) return false;
        from += word.size();
    }
    return true;
}

// Reads the pages as a client would and checks every group's page breaks: a group of up to
// three lines is never broken, a longer one leaves at least two lines on either side of a
// break, and the page it goes on to opens (after the headings) with its title and
// " (continued)". A record's line starts with its test or tag ID; its wrapped cells and the
// group titles do not.
// Returns how many "(continued)" headings it read.
int expectGroupsHoldTogether(const QStringList& pages, const QSet<QString>& titles) {
    static const QRegularExpression recordLine(QStringLiteral("^(\\d+|T-\\d+|-) "));
    static const QRegularExpression subTotal(QStringLiteral("^(sub-total|Sub-total|Due): (\\d+)$"));
    static const QString continued = QStringLiteral(" (continued)");
    QString open;         // the group whose lines are being read, if any
    int onPage = 0;       // its lines on the current page
    bool broken = false;  // it went over a page end
    int continuedSeen = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QStringList lines = linesOf(pages[p]);
        lines.removeLast();              // the page number
        if (p > 0) lines.removeFirst();  // the repeated headings
        if (!open.isEmpty()) {
            EXPECT_FALSE(lines.isEmpty());
            if (lines.isEmpty()) return continuedSeen;
            EXPECT_EQ(lines.first(), open + continued) << "page " << p + 1;
        } else if (p > 0 && !lines.isEmpty()) {
            EXPECT_FALSE(recordLine.match(lines.first()).hasMatch())
                << "page " << p + 1 << " opens inside a group: " << lines.first().toStdString();
        }
        onPage = 0;
        for (const QString& line : lines) {
            if (line.endsWith(continued) && titles.contains(line.chopped(continued.size()))) {
                ++continuedSeen;
                continue;
            }
            if (titles.contains(line)) {
                open = line;
                onPage = 0;
                broken = false;
            } else if (recordLine.match(line).hasMatch()) {
                ++onPage;
            } else if (const auto m = subTotal.match(line); m.hasMatch() && !open.isEmpty()) {
                const int count = m.captured(2).toInt();
                if (broken) {
                    EXPECT_GT(count, 3) << open.toStdString() << " of " << count << " broken";
                    EXPECT_GE(onPage, 2) << "page " << p + 1 << " opens with " << onPage
                                         << " line(s) of " << open.toStdString();
                }
                open.clear();
            }
        }
        if (!open.isEmpty() && p + 1 < pages.size()) {
            EXPECT_GE(onPage, 2) << "page " << p + 1 << " ends with " << onPage << " line(s) of "
                                 << open.toStdString();
            broken = true;
        }
    }
    return continuedSeen;
}

struct Job {
    const char* name;
    int rows;
    int buildings;
    int rooms;
};

class PageBreaksTest : public testing::ReportTest, public ::testing::WithParamInterface<Job> {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        _context.settings.companyName = QStringLiteral("SparkRight Testing");
        _context.settings.emailAddress =
            QStringLiteral("reports@sparkright-testing.example.com.au");
        _context.settings.phoneNumber = QStringLiteral("03 9000 1234");
    }
};

TEST_P(PageBreaksTest, GroupsHoldTogetherAndNoPageEndsWithATitleOrOpensWithASubTotal) {
    const Job& job = GetParam();
    bench::ExportOptions options;
    options.rows = job.rows;
    options.buildings = job.buildings;
    options.rooms = job.rooms;
    const QString csv = tempPath(QStringLiteral("export.csv"));
    bench::writeExport(csv, options);
    const QList<Appliance> records = parseCsvToAppliances(csv);
    const SiteDetails site{QStringLiteral("Harbourside Business Park"), kAddress,
                           QStringLiteral("03 9555 0101"), QStringLiteral("facilities@hbp.test"),
                           QString()};

    int breaksSeen = 0;
    int continuedSeen = 0;
    for (ReportKind kind : {ReportKind::Register, ReportKind::Fails, ReportKind::Rcd,
                            ReportKind::Microwave, ReportKind::Emergency, ReportKind::RetestDue}) {
        SCOPED_TRACE(reportButtonLabel(kind).toStdString());
        QList<Appliance> chosen = selectFor(kind, records, false);
        ASSERT_FALSE(chosen.isEmpty());
        const QString path = reportGenerators().at(kind)(chosen, site, _context);
        const QStringList pages = testing::pdfPages(path);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(containsInOrder(pages[0], kAddress)) << "the whole address on page 1";
        EXPECT_TRUE(containsInOrder(pages[0], QStringLiteral("VIC 3030")));

        // Group titles are the lines that hold a group's building and room and nothing else.
        QSet<QString> titles;
        for (const Appliance& a : chosen) {
            titles << collapsed(a.building + QLatin1Char(' ') + a.room);
            titles << collapsed(
                (a.building.trimmed().isEmpty() ? QStringLiteral("NO BUILDING") : a.building) +
                QLatin1Char(' ') +
                (a.room.trimmed().isEmpty() ? QStringLiteral("NO ROOM") : a.room));
        }
        for (const LocationGroup& group :
             RetestDueReport::dueGroups(chosen, RetestDueReport::asOfDate(chosen))) {
            titles << group.key;
        }
        static const QRegularExpression subTotal(
            QStringLiteral("^(sub-total|Sub-total|Due): \\d+$"));
        static const QRegularExpression closing(
            QStringLiteral("^(TOTAL [A-Z ]+: \\d+|NO RETEST DATE: \\d+|Emergency and exit lighting "
                           "was inspected)"));
        continuedSeen += expectGroupsHoldTogether(pages, titles);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QStringList lines = linesOf(pages[p]);
            ASSERT_GE(lines.size(), 2);
            ASSERT_TRUE(lines.last().startsWith(QStringLiteral("Page %1 of").arg(p + 1)))
                << lines.last().toStdString();
            const QString lastContent = lines[lines.size() - 2];
            EXPECT_FALSE(titles.contains(lastContent))
                << "page " << p + 1 << " ends with the title " << lastContent.toStdString();
            if (p == 0) continue;
            ++breaksSeen;
            // Line 0 is the repeated headings; the content starts on the next line.
            const QString firstContent = lines[1];
            EXPECT_FALSE(subTotal.match(firstContent).hasMatch())
                << "page " << p + 1 << " opens with " << firstContent.toStdString();
            EXPECT_FALSE(closing.match(firstContent).hasMatch())
                << "page " << p + 1 << " opens with " << firstContent.toStdString();
        }
    }
    EXPECT_GE(breaksSeen, 50) << "the job must break pages many times to show anything";
    EXPECT_GT(continuedSeen, 10) << "groups must go on over page ends to show anything";
}

INSTANTIATE_TEST_SUITE_P(Jobs, PageBreaksTest,
                         ::testing::Values(Job{"TenThousandRows", 10000, 40, 600},
                                           Job{"ThreeThousandRows", 3000, 12, 180}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr
