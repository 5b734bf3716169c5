/*
 * Runs job::Job through its steps on files in a temporary directory and checks what each step
 * leaves behind. merge() joins the exports into merged.csv, matchColumns() may then match
 * differing headings, and readRows() loads the rows and the locations a user can edit.
 * saveCorrectedCsv() or acceptLocationsAsFound() follows, and records() gives the appliances for
 * the reports. The steps build on one another in that order, so the tests also cover a step that
 * fails, is cancelled or is run a second time.
 */
#include "core/job/job.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/records/report_csv_adapter.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

// Rows written under this header need eight fields; a missing comma would move the later values
// into the wrong columns.
const QByteArray kHeader = "Test ID,Date,Site,Building,Room,Appliance,Result,Tester Name\n";

class JobTest : public testing::IsolatedTest {
protected:
    QString csv(const QString& name, const QByteArray& bytes) {
        const QString path = tempPath(name);
        testing::writeFile(path, bytes);
        return path;
    }
    // One directory for the whole test: jobs made one after another in it use the same path for
    // merged.csv.
    QString work() {
        const QString path = tempPath("work");
        QDir().mkpath(path);
        return path;
    }
};

// An empty export beside good ones is only a warning, and so is one with other columns: its row is
// still merged, which gives the 2 rows at the end.
TEST_F(JobTest, ExportsAreCheckedAndMergedWithTheirWarningsInOrder) {
    const QString first = csv("a.csv", kHeader + "1,05/03/2024,S,Main,Hall,Kettle,Pass,Ann\n");
    const QString empty = csv("empty.csv", "");
    const QString other = csv("b.csv", "Test ID,Room,Appliance,Result\n2,Office,Lamp,Fail\n");
    job::Job job({first, empty, other}, work());
    QStringList heard;
    // Set before merge(), so that the warnings of the merge reach it as they arise. The list it
    // hears must equal the one the job keeps, in order too.
    job.setWarningSink([&heard](const QString& warning) { heard.append(warning); });
    job.merge();
    EXPECT_EQ(job.mergedPath(), work() + "/merged.csv");
    EXPECT_EQ(job.firstExport(), first);
    EXPECT_EQ(heard, job.warnings());
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0], empty + ": is empty; skipped");
    EXPECT_TRUE(heard[1].startsWith(other + ": its columns differ")) << heard[1].toStdString();
    EXPECT_FALSE(job.needsColumnMatch());
    job.readRows();
    ASSERT_NE(job.rows(), nullptr);
    EXPECT_EQ(job.rows()->size(), 2);
    EXPECT_EQ(job.checkData(), QList<job::Finding>());
}

// An empty file is an error only when no other export supplies a header. A missing file is an
// error even beside others, and comes before any complaint about the empty one.
TEST_F(JobTest, WhatCannotBeAJobIsAnErrorNamingTheFiles) {
    const QString empty = csv("empty.csv", "");
    const QString missing = tempPath("gone.csv");
    struct Case {
        QStringList exports;
        QString message;
    };
    // The last case gives one file twice: it is listed twice, and the verb turns plural, "hold"
    // for "holds".
    const Case cases[] = {
        {{missing}, missing + ": does not exist"},
        {{empty, missing}, missing + ": does not exist"},
        {{empty}, empty + ": holds no header line"},
        {{empty, empty}, empty + ", " + empty + ": hold no header line"},
    };
    for (const Case& c : cases) {
        job::Job job(c.exports, work());
        try {
            job.merge();
            // Reached only if merge() returns without throwing; without this line such a case
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.exports.join(' ').toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A failed merge leaves no path behind, so a caller cannot take up a file that was not
        // made.
        EXPECT_TRUE(job.mergedPath().isEmpty());
    }
}

TEST_F(JobTest, AStepAskedToStopStopsBeforeItWrites) {
    job::Job job({csv("a.csv", kHeader + "1,05/03/2024,S,Main,Hall,Kettle,Pass,Ann\n")}, work());
    CancelToken cancel;
    // Cancelled before the step begins, so the step has to look at the token before it writes
    // anything.
    cancel.cancel();
    EXPECT_THROW(job.merge(cancel), Cancelled);
    EXPECT_FALSE(QFile::exists(work() + "/merged.csv"));
    // The same job can be merged after a cancelled attempt; the earlier stop leaves nothing that
    // blocks it.
    job.merge();
    EXPECT_THROW(job.readRows(cancel), Cancelled);
    // A cancelled read leaves the rows null and not partly filled.
    EXPECT_EQ(job.rows(), nullptr);
}

// A screen gone back to and left again reads the rows again: they must come back as the
// user corrected them, until the export itself is merged afresh.
TEST_F(JobTest, RowsReadAgainKeepTheEditsUntilTheExportIsMergedAgain) {
    job::Job job({csv("a.csv", kHeader + "1,05/03/2024,S,Main,Hall,Kettle,Pass,Ann\n")}, work());
    job.merge();
    job.readRows();
    ASSERT_NE(job.locations(), nullptr);
    // Two edits in different states: the room is saved into the rows and the corrected file, while
    // the building typed after the save exists only in locations(). Reading again must keep both.
    job.locations()->rooms[0].room = QStringLiteral("GREAT HALL");
    job.saveCorrectedCsv();
    job.locations()->buildings[0] = QStringLiteral("MAIN BLOCK");  // typed, not yet saved
    // Held across the second readRows() to show that the job still has these rows and did not read
    // the merged file afresh.
    const SharedRows rows = job.rows();
    job.readRows();
    EXPECT_EQ(job.rows(), rows);
    EXPECT_EQ(job.rows()->at(0).value(QStringLiteral("room")), QStringLiteral("GREAT HALL"));
    EXPECT_EQ(job.locations()->buildings, QStringList({"MAIN BLOCK"}));
    EXPECT_EQ(job.correctedPath(), work() + "/merged_corrected.csv");

    // Merging again drops the edits, saved or not. The next read gives the export's own values, in
    // upper case: "Hall" comes back as HALL and "Main" as MAIN.
    job.merge();
    job.readRows();
    EXPECT_EQ(job.rows()->at(0).value(QStringLiteral("room")), QStringLiteral("HALL"));
    EXPECT_EQ(job.locations()->buildings, QStringList({"MAIN"}));
}

// The records of a job are those of its corrected CSV as any reader reads the file back,
// whichever way they are made: typed texts that the file reads back otherwise (a comma, a
// quote, leading zeros) must not reach the reports in a form the data copy does not hold.
TEST_F(JobTest, RecordsAreWhatTheCorrectedCsvReadsBack) {
    const QByteArray rows = kHeader + "1,05/03/2024,S,Main,Hall,Kettle,Pass,Ann\n" +
                            "2,06/03/2024,S,Main,Office,Lamp,Fail,Bob\n";
    // Beside a plain name, these are texts that a trip through CSV could change: a separator, a
    // quote, leading zeros, blanks at the ends with a letter outside ASCII, and nothing at all.
    for (const QString typed : {"Main Block", "Main, Block", "007", "13\" Annex", " Café ", ""}) {
        SCOPED_TRACE(typed.toStdString());
        job::Job job({csv("a.csv", rows)}, work());
        job.merge();
        job.readRows();
        ASSERT_NE(job.locations(), nullptr);
        ASSERT_EQ(job.locations()->buildings, QStringList({"MAIN"}));
        job.locations()->buildings[0] = typed;
        job.saveCorrectedCsv();
        // Reads the saved file on its own, without the job, so the records are compared with what
        // is really on disk.
        const QList<Appliance> fromFile = parseCsvToAppliances(job.correctedPath());
        ASSERT_EQ(fromFile.size(), 2);
        EXPECT_EQ(job.records(), fromFile);
    }
    // The same when every location is taken as found, as the batch command does.
    job::Job job({csv("a.csv", rows)}, work());
    job.merge();
    job.readRows();
    // Takes the place of editing and saving: the corrected file exists afterwards and is read back
    // in the next line.
    job.acceptLocationsAsFound();
    EXPECT_EQ(job.records(), parseCsvToAppliances(job.correctedPath()));
    EXPECT_EQ(job.records(), parseCsvToAppliances(job.correctedPath()));  // asked again
}

// One item's values under the headings of one instrument, in the heading's order.
struct Spelling {
    const char* name;
    QList<std::pair<const char*, const char*>> columns;  // heading, the item's value
};

// Makes a header and a single row. Nothing is quoted, so headings and values must be free of
// commas. Item 2 turns "0%1/03/2024" into 02/03/2024 and "0.1%1" into 0.12; the number must be one
// digit for the date to keep its form.
QByteArray exportOf(const Spelling& spelling, int item) {
    QStringList headings, values;
    for (const auto& [heading, value] : spelling.columns) {
        headings.append(QString::fromUtf8(heading));
        const QString text = QString::fromUtf8(value);
        // QString::arg prints a warning when the text has no place marker, so plain values skip
        // it.
        values.append(text.contains("%1") ? text.arg(item) : text);
    }
    return (headings.join(',') + "\n" + values.join(',') + "\n").toUtf8();
}

// A job's records and testers, with every location taken as found.
struct Outcome {
    QList<Appliance> records;
    QStringList testers;
};

class TwoInstrumentsTest : public JobTest {
protected:
    // Takes the exports through the whole sequence and copies out the results, since the job ends
    // with this function. matchColumns() has to come after the merge and before the rows are read.
    Outcome run(const QStringList& exports) {
        job::Job job(exports, work());
        job.merge();
        job.matchColumns({}, *_store);
        job.readRows();
        Outcome outcome;
        outcome.testers = job.locations()->testers;
        job.acceptLocationsAsFound();
        outcome.records = job.records();
        return outcome;
    }
};

// The first export stays the same and only the second changes its headings. The records must equal
// those of two exports with the first headings, so a column matched wrongly shows up as a value in
// the wrong field or as one missing.
TEST_F(TwoInstrumentsTest, AnotherSpellingGivesTheRecordsOfTheFirstOne) {
    const Spelling first{"first",
                         {{"Test ID", "%1"},
                          {"Tag ID", "T%1"},
                          {"Date", "0%1/03/2024"},
                          {"Test Period", "12"},
                          {"Building", "Main"},
                          {"Room", "Hall"},
                          {"Appliance", "Kettle"},
                          {"Brand/Make", "Breville"},
                          {"Result", "Fail"},
                          {"Fail Reason/Repair Note", "Cracked plug"},
                          {"Earth Bond Result Read/Limit", "0.1%1"},
                          {"User", "Ann Lee"}}};
    // Three degrees of difference: other names in the same places, other names in another order,
    // and words that share little with the first spelling. The item's values stay the same
    // throughout.
    const Spelling others[] = {
        {"one family, column for column",
         {{"Test ID", "%1"},
          {"Tag ID", "T%1"},
          {"Test Date", "0%1/03/2024"},
          {"Period", "12"},
          {"Building", "Main"},
          {"Room", "Hall"},
          {"Appliance", "Kettle"},
          {"Brand", "Breville"},
          {"Result", "Fail"},
          {"Reason", "Cracked plug"},
          {"Earth Bond", "0.1%1"},
          {"Tester", "Ann Lee"}}},
        {"another order",
         {{"Tag ID", "T%1"},
          {"Test ID", "%1"},
          {"Brand", "Breville"},
          {"Appliance", "Kettle"},
          {"Date/Time", "0%1/03/2024"},
          {"Period", "12"},
          {"Result", "Fail"},
          {"Tested By", "Ann Lee"},
          {"Building", "Main"},
          {"Room", "Hall"},
          {"Reason", "Cracked plug"},
          {"Earth Bond Result Read/Limit", "0.1%1"}}},
        {"another package's words",
         {{"Item No", "%1"},
          {"Barcode", "T%1"},
          {"Date Tested", "0%1/03/2024"},
          {"Retest Interval", "12"},
          {"Building Name", "Main"},
          {"Room/Area", "Hall"},
          {"Equipment Description", "Kettle"},
          {"Manufacturer", "Breville"},
          {"Outcome", "Fail"},
          {"Remarks", "Cracked plug"},
          {"Earth Bond Result Read/Limit", "0.1%1"},
          {"Engineer", "Ann Lee"}}},
    };
    const Outcome expected =
        run({csv("a.csv", exportOf(first, 1)), csv("b.csv", exportOf(first, 2))});
    ASSERT_EQ(expected.records.size(), 2);
    // Fixed values checked first: if matching lost these fields on both sides, the comparisons
    // below would still agree.
    EXPECT_EQ(expected.records[1].period, "12");
    EXPECT_EQ(expected.records[1].operatorName, "ANN LEE");
    EXPECT_EQ(expected.testers, QStringList{"ANN LEE"});
    for (const Spelling& other : others) {
        SCOPED_TRACE(other.name);
        const Outcome got =
            run({csv("a.csv", exportOf(first, 1)), csv("b.csv", exportOf(other, 2))});
        EXPECT_EQ(got.records, expected.records);
        EXPECT_EQ(got.testers, expected.testers);
    }
}

TEST_F(TwoInstrumentsTest, AKnownExportStaysByteForByteAndEachWarningNamesItsExport) {
    const QByteArray sample = testing::readFile(QStringLiteral(QR_SAMPLE_CSV));
    const QString a = csv("a.csv", sample);
    const QString b = csv("b.csv", sample);
    job::Job known({a, b}, work());
    known.merge();
    // Both files carry the same headings, so matching must neither warn nor rewrite the merged
    // file, whose bytes are compared below.
    known.matchColumns({}, *_store);
    EXPECT_EQ(known.warnings(), QStringList());
    // The lines of both, under the one header, joined by line feeds.
    QList<QByteArray> lines = sample.split('\n');
    // A line feed at the end of the file makes split() return one empty piece more, which would
    // otherwise add a blank line between the two bodies.
    if (lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    const QByteArray body = lines.mid(1).join('\n');
    // The header appears once, CR LF ends have become line feeds, and no line feed follows the
    // last row.
    EXPECT_EQ(testing::readFile(known.mergedPath()), lines[0] + '\n' + body + '\n' + body);

    // A column another export adds is named with that export.
    const QString c = csv("c.csv", "Test ID,Result,Visual\n9,Pass,ok\n");
    job::Job mixed({a, c}, work());
    mixed.merge();
    mixed.matchColumns({}, *_store);
    // The warning from the merge comes first, then the one about the column that is not read. Both
    // begin with c.csv, the export that brought the difference, and not with the first one.
    EXPECT_EQ(mixed.warnings(), QStringList({c + ": its columns differ from " + a +
                                                 "'s; its rows were matched by column name",
                                             c + ": column \"Visual\" is not read"}));
}

}  // namespace
}  // namespace qr
