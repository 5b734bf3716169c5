/*
 * Checks how records are chosen for reports: reading numbers from text, deciding record by record
 * which report takes it, listing the reports a job offers, and finding the latest test date. The
 * tests share no state beyond the item helper, which builds a record from just the fields a case
 * is about. Selection rules are tabled with one expectation for a report's button and one for Save
 * ALL, since the two can disagree on the same record.
 */
#include "core/records/report_selection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qr {
namespace {

// Takes pairs of a member pointer and a text, so a case names its fields at the call. Fields not
// named keep the defaults of Appliance, and if a field is given twice the later text stands.
Appliance item(std::initializer_list<std::pair<QString Appliance::*, QString>> fields) {
    Appliance a;
    for (const auto& [field, value] : fields) a.*field = value;
    return a;
}

TEST(ReportSelection, ReadingsParseAsTheStandardDecimalParser) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An empty optional means the whole text is refused: "0.4 mW" does not yield 0.4. Surrounding
    // spaces are allowed, as is a point with digits on one side only, but an exponent needs
    // digits, so "1e" fails.
    const Case cases[] = {
        {"0.4", 0.4},
        {" 0.4 ", 0.4},
        {"+1e2", 100.0},
        {"+.5e1", 5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-0.1", -0.1},
        {"Infinity", INFINITY},
        {"-Infinity", -INFINITY},
        {"0.4 mW", std::nullopt},
        {"<0.1", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseReading(QString(c.text)), c.value) << c.text;
    }
    // NaN cannot sit in the table, because it never equals itself and a right answer would still
    // fail EXPECT_EQ. Letter case counts: "NaN" is read, while "nan" above is not.
    ASSERT_TRUE(parseReading(u"NaN").has_value());
    EXPECT_TRUE(std::isnan(*parseReading(u"-NaN")));
}

TEST(ReportSelection, RulesForEachReport) {
    struct Case {
        Appliance record;
        ReportKind kind;
        bool button;
        bool saveAll;
    };
    const QString microwave = "Microwave Oven";
    // The two expectations part in just two rows: a NaN leakage is taken by Save ALL but not by
    // the button, and a microwave with an earth bond result by the button but not by Save ALL. A
    // fail must be the entire text in any letter case, so " Fail" with its leading space is not
    // one.
    const Case cases[] = {
        {item({{&Appliance::result, "Fail"}}), ReportKind::Fails, true, true},
        {item({{&Appliance::result, "FAIL"}}), ReportKind::Fails, true, true},
        {item({{&Appliance::result, "Failed"}}), ReportKind::Fails, false, false},
        {item({{&Appliance::result, "Fail - see note"}}), ReportKind::Fails, false, false},
        {item({{&Appliance::result, " Fail"}}), ReportKind::Fails, false, false},
        {item({{&Appliance::rcdResult, "-"}}), ReportKind::Rcd, false, false},
        {item({{&Appliance::rcdResult, "N/A"}}), ReportKind::Rcd, false, false},
        {item({{&Appliance::rcdResult, "n/a (no RCD)"}}), ReportKind::Rcd, false, false},
        {item({{&Appliance::rcdResult, "25"}}), ReportKind::Rcd, true, true},
        {item({{&Appliance::rcdResult, "Manual Trip"}}), ReportKind::Rcd, true, true},
        {item({{&Appliance::applianceName, microwave}, {&Appliance::leakageResult, "0.4"}}),
         ReportKind::Microwave, true, true},
        {item({{&Appliance::applianceName, microwave}, {&Appliance::leakageResult, "0"}}),
         ReportKind::Microwave, false, false},
        {item({{&Appliance::applianceName, microwave}, {&Appliance::leakageResult, "<0.1"}}),
         ReportKind::Microwave, false, false},
        {item({{&Appliance::applianceName, microwave}, {&Appliance::leakageResult, "0.4 mW"}}),
         ReportKind::Microwave, false, false},
        {item({{&Appliance::applianceName, microwave}, {&Appliance::leakageResult, "NaN"}}),
         ReportKind::Microwave, false, true},
        {item({{&Appliance::applianceName, microwave},
               {&Appliance::leakageResult, "0.4"},
               {&Appliance::earthBondResult, "0.05"}}),
         ReportKind::Microwave, true, false},
        {item({{&Appliance::applianceName, "Kettle"}, {&Appliance::leakageResult, "0.4"}}),
         ReportKind::Microwave, false, false},
        {item({{&Appliance::printMessage, "Emergency Test: Pass"}}), ReportKind::Emergency, true,
         true},
        {item({}), ReportKind::Register, true, true},
        {item({}), ReportKind::Totals, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reportButtonLabel(c.kind).toStdString() + " " + c.record.result.toStdString() +
                     c.record.rcdResult.toStdString() + c.record.leakageResult.toStdString());
        EXPECT_EQ(isSelectedFor(c.kind, c.record, false), c.button);
        EXPECT_EQ(isSelectedFor(c.kind, c.record, true), c.saveAll);
    }
}

TEST(ReportSelection, OfferedButtonsInOrder) {
    EXPECT_EQ(offeredReports({}), (QList<ReportKind>{ReportKind::Register, ReportKind::Totals}));
    QList<Appliance> records{
        item({{&Appliance::applianceName, "Microwave"}, {&Appliance::leakageResult, "1"}}),
        item({{&Appliance::result, "fail"}, {&Appliance::rcdResult, "20"}}),
        item({{&Appliance::printMessage, "mains test ok"}}),
    };
    // The order is fixed by report, not by record: the microwave comes first in the list, yet its
    // report stands after Emergency.
    EXPECT_EQ(
        offeredReports(records),
        (QList<ReportKind>{ReportKind::Register, ReportKind::Fails, ReportKind::Rcd,
                           ReportKind::Emergency, ReportKind::Microwave, ReportKind::Totals}));
}

TEST(ReportSelection, LatestTestDateComparesTimeOfDay) {
    // "05/03/2024" must be read day first, as 5 March; read as 3 May it would beat the April
    // dates. The two April records share a day, so only the time decides, and "N/A" is passed
    // over.
    QList<Appliance> records{
        item({{&Appliance::date, "05/03/2024"}}), item({{&Appliance::date, "2024-04-01 09:00"}}),
        item({{&Appliance::date, "2024-04-01 17:30"}}), item({{&Appliance::date, "N/A"}})};
    EXPECT_EQ(extractLatestTestDate(records), QDateTime(QDate(2024, 4, 1), QTime(17, 30)));
    EXPECT_FALSE(extractLatestTestDate({item({{&Appliance::date, ""}})}).has_value());
}

}  // namespace
}  // namespace qr
