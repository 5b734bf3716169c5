// The job's check: what will not read as the user most likely means, each finding naming the
// export, the export's own lines, the column and the values.
#include "core/job/data_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringEncoder>

#include "core/job/job.h"
#include "test_support.h"

namespace qr {
namespace {

class DataCheckTest : public testing::IsolatedTest {
protected:
    // Hands back the full path because findings begin with the path the job was given, and the
    // expected texts are put together from it.
    QString csv(const QString& name, const QByteArray& bytes) {
        const QString path = tempPath(name);
        testing::writeFile(path, bytes);
        return path;
    }
    // mkpath succeeds when the directory is already there, so a test may call this again for a
    // second job; the jobs of one test then share the directory.
    QString work() {
        const QString path = tempPath("work");
        QDir().mkpath(path);
        return path;
    }
};

// The part of a finding that identifies it, without its wording, so that one comparison covers
// kinds, files, row counts and order. The texts are compared separately.
struct Seen {
    job::FindingKind kind;
    QString file;
    qsizetype rows;
    friend bool operator==(const Seen&, const Seen&) = default;
    // Google Test uses this operator to print a list that does not match; without it the failure
    // would show raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
        return os << int(s.kind) << " " << s.file.toStdString() << " " << s.rows;
    }
};

// Keeps the order of the findings, so a comparison also fails when the right findings come in the
// wrong order.
QList<Seen> seen(const QList<job::Finding>& findings) {
    QList<Seen> out;
    for (const job::Finding& f : findings) out.append({f.kind, f.file, f.rows});
    return out;
}

// Four exports go into one job: one with several faults in its rows, two with the same bytes, and
// one with a repeated heading. This shows that findings are kept apart by export and that lines
// are counted within the export, not within the merged file.
TEST_F(DataCheckTest, EveryFindingNamesTheExportItsLinesAndValues) {
    using K = job::FindingKind;
    const QString a = csv("a.csv",
                          "Test ID,Date,Appliance,Result,Re-test Date,Tester Name\n"
                          "1,05/03/2024,Kettle,Pass,05/03/2025,Ann\n"
                          "2,05/03/2024,\"Lamp\nshade\",Failed,05/03/2025,Ann\n"  // lines 3-4
                          "3,N/A,Iron,F,31/02/2025,Ann\n"                         // line 5
                          "4,05/03/2024,Fan,X,,Bob\n"
                          "5,05/03/2024,Heater,Failed\n"
                          "6,05/03/2024,Drill,pass,05/03/2025,Bob,extra\n");
    // 13 cannot be a month, so 9/13/2021 settles the order for the whole file, and 9/5/2021, which
    // could be read either way, becomes 5 September.
    const QByteArray monthFirst =
        "Test ID,Date,Appliance,Result\n"
        "10,9/13/2021,Kettle,Pass\n"
        "11,9/5/2021,Lamp,FAIL\n";
    const QString b = csv("b.csv", monthFirst);
    // The same bytes under another name. Only the later file is reported as the copy, while both
    // get their own finding about month-first dates.
    const QString c = csv("c.csv", monthFirst);
    // The later Result column wins and is empty here, so the row's Pass is not read. The list
    // below has no UnclearResult for this file: an empty result is not counted as an unclear one.
    const QString d = csv("d.csv", "Test ID,Result,Appliance,Result\n20,Pass,Kettle,\n");
    job::Job job({a, b, c, d}, work());
    job.merge();
    job.readRows();
    const QList<job::Finding> findings = job.checkData();
    // The 4 unclear results are "Failed" twice, "F" and "X"; the lower-case "pass" of the last row
    // is accepted. Month-first findings carry 0 rows because they concern the file as a whole.
    EXPECT_EQ(seen(findings), (QList<Seen>{{K::UnclearResult, a, 4},
                                           {K::UnreadableDate, a, 1},
                                           {K::RolledOverDate, a, 1},
                                           {K::ShortRows, a, 1},
                                           {K::LongRows, a, 1},
                                           {K::MonthFirstDates, b, 0},
                                           {K::MonthFirstDates, c, 0},
                                           {K::SameExportTwice, c, 2},
                                           {K::ColumnsReadAsOne, d, 1}}));
    ASSERT_EQ(findings.size(), 9);
    EXPECT_EQ(findings[0].text,
              a + ": column \"Result\": 4 rows hold a result that is neither pass nor fail, so no "
                  "report counts them as passed or as failed: \"Failed\" (2 rows, lines 3, 7), "
                  "\"F\" (1 row, line 5), \"X\" (1 row, line 6)");
    EXPECT_EQ(findings[1].text,
              a + ": column \"Date\": 1 row holds a test date that does not read as a date (line "
                  "5: \"N/A\"); these items are left out of the job's date");
    // February 2025 has 28 days, so day 31 runs three days past its end and gives 3 March.
    EXPECT_EQ(findings[2].text,
              a + ": column \"Re-test Date\": 1 row holds a re-test date whose day or month is "
                  "out of range and rolls over (line 5: \"31/02/2025\" reads as 3 March 2025)");
    EXPECT_EQ(findings[3].text, a + ": 1 row has fewer fields than the header's 6 (line 7: 4 "
                                    "fields); the fields it lacks read as empty");
    EXPECT_EQ(findings[4].text, a + ": 1 row has values beyond the header's 6 fields (line 8: "
                                    "\"extra\"); they are not read");
    EXPECT_EQ(findings[5].text,
              b + ": its dates are read month first: line 2, column \"Date\": \"9/13/2021\" "
                  "cannot be day first, and no date of the file written with slashes has a first "
                  "part above 12");
    EXPECT_EQ(findings[7].text, c + ": holds exactly what " + b +
                                    " holds, so its 2 rows are in "
                                    "the job twice");
    EXPECT_EQ(findings[8].text,
              d + ": columns \"Result\" (column 2) and \"Result\" (column 4) are read as one "
                  "field, and the later one wins: it is empty in 1 row where the earlier holds a "
                  "value (line 2: \"Pass\"), which is not read");
    // The job keeps what the check returned, so findings() gives the same list without checking
    // again.
    EXPECT_EQ(job.findings(), findings);

    // The month-first export's records read month first, the others day first.
    const QList<Appliance> records = job.records();
    // 6 + 2 + 2 + 1 rows in the order of the exports: indexes 0 to 5 come from a.csv, 6 and 7 from
    // b.csv, 8 and 9 from c.csv, 10 from d.csv. Being reported as a copy does not remove c.csv's
    // rows.
    ASSERT_EQ(records.size(), 11);
    EXPECT_EQ(records[0].startDate()->date(), QDate(2024, 3, 5));
    EXPECT_EQ(records[6].testId, "10");
    EXPECT_EQ(records[6].startDate()->date(), QDate(2021, 9, 13));
    EXPECT_EQ(records[7].startDate()->date(), QDate(2021, 9, 5));
    EXPECT_EQ(records[9].startDate()->date(), QDate(2021, 9, 5));  // c.csv, the same
}

// Two-digit years read as 20yy whether written with slashes or dashes; a date read as a year
// no test engineer means is named, both as a test and as a re-test date.
// Control characters in a value or a heading are shown, never sent on: an escape sequence
// quoted raw would clear the terminal of the batch command.
TEST_F(DataCheckTest, ControlCharactersInQuotedValuesAreShownAsEscapes) {
    struct Case {
        QString text;
        QString shown;
    };
    // A control character becomes \x and two upper-case hex digits, whether it lies below 0x20, is
    // 0x7F, or lies just above it like 0x9B. The NUL is added as a QChar because a QString made
    // from a plain literal would end at it.
    const Case cases[] = {
        {"Fail", "Fail"},
        {"Fa\x1B[2Jil", "Fa\\x1B[2Jil"},
        {QString("a") + QChar(0) + "b\tc\r\nd", "a\\x00b\\x09c\\x0D\\x0Ad"},
        {QString("x") + QChar(0x7F) + QChar(0x9B) + "y", "x\\x7F\\x9By"},
        {"Café Ωμέγα \\x41", "Café Ωμέγα \\x41"},  // printable text and backslashes as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(job::visibleText(c.text), c.shown) << c.shown.toStdString();

    const QString a = csv("ctl.csv",
                          "Test ID,Date,Appliance,Result\n"
                          "1,05/03/2024,Kettle,Fa\x1B[2Jil\n");
    job::Job job({a}, work());
    job.merge();
    job.readRows();
    // The predicate says which characters the report fonts have. Refusing only 0x1B gives the one
    // bad value two findings: one as an unclear result, one as a character that cannot be printed.
    const QList<job::Finding> findings = job.checkData([](char32_t c) { return c != 0x1B; });
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].text,
              a + ": column \"Result\": 1 row holds a result that is neither pass nor fail, so no "
                  "report counts it as passed or as failed: \"Fa\\x1B[2Jil\" (1 row, line 2)");
    EXPECT_EQ(findings[1].text,
              a + ": line 2, column \"Result\": \"Fa\\x1B[2Jil\" holds \\x1B (U+001B), which no "
                  "font of the reports has; it prints as \"\uFFFD\" (1 row: line 2)");
    // Guards the raw character itself: the texts may hold its escaped form but not the character.
    for (const job::Finding& f : findings) EXPECT_FALSE(f.text.contains(QChar(0x1B)));
}

TEST_F(DataCheckTest, DatesOfAnUnlikelyYearAreNamed) {
    // Two-digit years gain 2000, so 24 reads as 2024 and 99 as 2099. Years of three or four digits
    // stand as written, so 124 and 0024 remain in the first centuries. 1899 lies just below the
    // lower limit of 1900.
    const QString a = csv("a.csv",
                          "Test ID,Date,Appliance,Result,Re-test Date\n"
                          "1,05-03-24,Kettle,Pass,05-03-25\n"
                          "2,5/3/24,Lamp,Pass,1/1/2030\n"
                          "3,05/03/0024,Iron,Pass,05-03-25\n"
                          "4,31/12/1899,Fan,Pass,5/3/2225\n"
                          "5,5-3-124,Drill,Pass,5/3/99\n");
    job::Job job({a}, work());
    job.merge();
    job.readRows();
    const QList<job::Finding> findings = job.checkData();
    // The upper limit moves with the clock, so the expected text is computed: run in 2030, it
    // would be 2080, which leaves the re-test of 1/1/2030 unnamed and names 2099 and 2225.
    const QString last = QString::number(QDate::currentDate().year() + 50);
    ASSERT_EQ(seen(findings), (QList<Seen>{{job::FindingKind::UnlikelyYear, a, 3},
                                           {job::FindingKind::UnlikelyYear, a, 2}}));
    EXPECT_EQ(
        findings[0].text,
        a + ": column \"Date\": 3 rows hold a test date read as a year before 1900 or after " +
            last +
            " (line 4: \"05/03/0024\" reads as 5 March 0024, line 5: \"31/12/1899\" reads "
            "as 31 December 1899, line 6: \"5-3-124\" reads as 5 March 0124); the job's date "
            "and the reports take the year as read");
    EXPECT_EQ(findings[1].text,
              a +
                  ": column \"Re-test Date\": 2 rows hold a re-test date read as a year before "
                  "1900 or after " +
                  last +
                  " (line 5: \"5/3/2225\" reads as 5 March 2225, line 6: \"5/3/99\" reads as 5 "
                  "March 2099); the Retest Due report lists these items under that year");
    // Naming a year does not drop the item: the five rows are still five records.
    const QList<Appliance> records = job.records();
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].startDate()->date(), QDate(2024, 3, 5));
    EXPECT_EQ(records[0].retestDateTime()->date(), QDate(2025, 3, 5));
}

// A field read from the first of its columns that the export holds ("Brand/Make" before
// "Brand") hides the other's values where it is empty.
TEST_F(DataCheckTest, AFieldsFirstColumnHidesTheOthersValues) {
    const QString e =
        csv("e.csv", "Test ID,Brand/Make,Brand,Result\n30,,Makita,Pass\n31,Hoover,Dyson,Pass\n");
    job::Job job({e}, work());
    job.merge();
    job.readRows();
    const QList<job::Finding> findings = job.checkData();
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].kind, job::FindingKind::ColumnsReadAsOne);
    EXPECT_EQ(findings[0].text,
              e + ": the brand is read from column \"Brand/Make\", which is empty in 1 row where "
                  "column \"Brand\" holds a value (line 2: \"Makita\"); those values are not read");
}

TEST_F(DataCheckTest, AnExportThatReadsAsMeantHasNothingToSay) {
    // Forms that must pass without a finding: results in either case, an empty re-test date, a
    // time after the date, an ISO date with T, and a date that starts with the year. 13/03/2024 is
    // what makes this file day first.
    const QString a = csv("a.csv",
                          "Test ID,Date,Appliance,Result,Re-test Date\n"
                          "1,13/03/2024 10:00,Kettle,PASS,13/03/2025\n"
                          "2,2024-03-05T10:00:00,Lamp,fail,\n"
                          "3,9/5/2021,Iron,Pass,2022/05/09\n");
    // An export that lacks the date and appliance columns altogether gives no finding for them
    // either.
    const QString b = csv("b.csv", "Test ID,Result\n4,Pass\n");
    job::Job job({a, b}, work());
    job.merge();
    job.readRows();
    EXPECT_EQ(job.checkData(), QList<job::Finding>());
    // 9/5/2021 is day first: the file has a date whose first part is above 12.
    EXPECT_EQ(job.records()[2].startDate()->date(), QDate(2021, 5, 9));
}

// A job started from a merged file (a route given its path) names that file and its lines.
TEST_F(DataCheckTest, AJobFromOneFileNamesItsOwnLines) {
    const QString merged = csv("merged.csv", "Test ID,Result\n\n1,Passed\n");
    // There is no merge() here: the given file already stands as the merged one, and the rows can
    // be read at once.
    auto job = job::Job::fromMerged(merged);
    job->readRows();
    const QList<job::Finding> findings = job->checkData();
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings[0].text.startsWith(merged + ": column \"Result\": 1 row holds"))
        << findings[0].text.toStdString();
    EXPECT_TRUE(findings[0].text.endsWith("\"Passed\" (1 row, line 3)"))
        << findings[0].text.toStdString();
}

// The same file picked twice doubles its rows: said so, naming it once.
TEST_F(DataCheckTest, AFileGivenTwiceIsNamed) {
    // Both entries are the same path, so the text says "is given twice" instead of naming a second
    // file as holding the same. The unclear "Failed" is reported for the file once, not once for
    // each time it was given.
    const QString a = csv("a.csv", "Test ID,Result\n1,Pass\n2,Failed\n");
    job::Job job({a, a}, work());
    job.merge();
    job.readRows();
    const QList<job::Finding> findings = job.checkData();
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].kind, job::FindingKind::UnclearResult);  // said once
    EXPECT_EQ(findings[1].text, a + ": is given twice, so its 2 rows are in the job twice");
}

// The same export saved again in another form holds what it holds once read, and doubles its
// rows as a copy of its bytes does: named the same way.
TEST_F(DataCheckTest, TheSameExportInAnotherFormIsNamedAsACopyIs) {
    // The é makes the encodings differ in their bytes, and the quoted comma in "Kettle, 2L" makes
    // a change of separator matter.
    const QString text = QString::fromUtf8(
        "Test ID,Room,Appliance,Result\n"
        "1,Caf\xC3\xA9,\"Kettle, 2L\",Pass\n"
        "2,Hall,Lamp,Fail\n");
    // The byte-order mark is written in front of the text. The encoder returns a lazy result, and
    // the conversion to QByteArray runs it while the encoder still exists.
    auto utf16 = [](const QString& t, QStringConverter::Encoding e) {
        QStringEncoder encode(e, QStringConverter::Flag::WriteBom);
        return QByteArray(encode(t));
    };
    // One byte for each character is enough here: é is U+00E9 and also byte 0xE9 in Windows-1252,
    // and the other characters are ASCII. Text with a character such as the euro sign could not be
    // converted this way.
    QByteArray windows1252;
    for (QChar c : text) windows1252.append(char(c.unicode()));
    QString semicolons = text;
    // The first replacement also changes the comma inside the quoted value, so the second puts it
    // back; otherwise the appliance itself would differ and the files would no longer hold the
    // same.
    semicolons.replace(',', ';').replace("Kettle; 2L", "Kettle, 2L");
    QString tabs = text;
    // As with the semicolons, the comma belonging to the value is restored after the separators
    // are changed.
    tabs.replace(',', '\t').replace("\"Kettle\t 2L\"", "\"Kettle, 2L\"");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool same;
    };
    // Encoding, separator, line ends and blank lines at the end do not count in the comparison.
    // The values, the order of the rows and their number do, as the three false cases show.
    const Case cases[] = {
        {"the same bytes", text.toUtf8(), true},
        {"CR LF line ends", QString(text).replace("\n", "\r\n").toUtf8(), true},
        {"a byte-order mark", "\xEF\xBB\xBF" + text.toUtf8(), true},
        {"blank lines at the end", text.toUtf8() + "\n\r\n\n", true},
        {"no line feed after the last line", text.toUtf8().chopped(1), true},
        {"semicolons", semicolons.toUtf8(), true},
        {"a \"sep=\" line", "sep=;\n" + semicolons.toUtf8(), true},
        {"tabs in UTF-16", utf16(tabs, QStringConverter::Utf16LE), true},
        {"UTF-16 big-endian", utf16(text, QStringConverter::Utf16BE), true},
        {"Windows-1252", windows1252, true},
        {"one value other", QString(text).replace("Lamp", "Lamp2").toUtf8(), false},
        {"its rows in another order",
         "Test ID,Room,Appliance,Result\n2,Hall,Lamp,Fail\n1,Caf\xC3\xA9,\"Kettle, 2L\",Pass\n",
         false},
        {"another row", text.toUtf8() + "3,Hall,Fan,Pass\n", false},
    };
    const QString a = csv("a.csv", text.toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy has the same name in each pass, so the expected text differs only in whether it
        // is there.
        const QString copy = csv("copy.csv", c.bytes);
        job::Job job({a, copy}, work());
        job.merge();
        job.readRows();
        QStringList same;
        // Only findings of this kind are collected, so the comparison below does not depend on
        // what else the check may say.
        for (const job::Finding& f : job.checkData()) {
            if (f.kind == job::FindingKind::SameExportTwice) same.append(f.text);
        }
        EXPECT_EQ(same, c.same ? QStringList{copy + ": holds exactly what " + a +
                                             " holds, so its 2 rows are in the job twice"}
                               : QStringList());
        // Its rows are in the job twice, as those of a copy of the bytes are: none is dropped.
        if (c.same) {
            // Two rows from a.csv and two from the copy.
            EXPECT_EQ(job.records().size(), 4);
        }
    }
}

}  // namespace
}  // namespace qr
