// The batch command end to end, as a separate process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "core/columns/column_match.h"
#include "test_support.h"

namespace qr {
namespace {

// What a finished run left behind. Standard output lists the files written, one path a line;
// warnings and errors go to standard error. The tests expect exit code 0 for success, 1 for a
// problem with a file or folder, 2 for a wrong command line and 3 for findings under --strict.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class BatchCommandTest : public testing::IsolatedTest {
protected:
    // Starts the batch program, waits for up to two minutes and collects both output streams. An
    // empty `configHome` leaves the environment as inherited; otherwise the program looks for its
    // settings below that folder.
    Outcome run(const QStringList& args, const QString& configHome = QString()) {
        QProcess process;
        if (!configHome.isEmpty()) {
            // The copy keeps PATH and the other variables, since the process gets this environment
            // in place of its own and not in addition to it.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", configHome);
            process.setProcessEnvironment(env);
        }
        process.start(QStringLiteral(QR_BATCH_EXE), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Only the path: the test does not create the folder, so the cases of a refused run can check
    // that the program did not create it either.
    QString out() { return tempPath("out"); }
};

TEST_F(BatchCommandTest, WritesEveryApplicableReportOfTheSampleJob) {
    // The slash in the site name would split the path, so the run is expected to turn it into a
    // hyphen in the folder name and in each file name.
    Outcome r = run({"--out", out(), "--site-name", "Riverside/Campus", "--company-name", "Acme",
                     QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString job = out() + "/Riverside-Campus - 2021-09-06/";
    // The order matters, because the list is compared as it was printed: the data copy first, then
    // the reports in the program's own order.
    const QStringList expected{
        job + "Riverside-Campus - Data_2021-09-06.csv",
        job + "Riverside-Campus - Appliance_Register_2021-09-06.pdf",
        job + "Riverside-Campus - Totals_Report_2021-09-06.pdf",
        job + "Riverside-Campus - Fails_Report_2021-09-06.pdf",
        job + "Riverside-Campus - RCD_Report_2021-09-06.pdf",
        job + "Riverside-Campus - Microwave_Leakage_Report_2021-09-06.pdf",
        job + "Riverside-Campus - Emergency_Exit_Light_Report_2021-09-06.pdf",
    };
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts), expected);
    for (const QString& file : expected) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    // One entry means that the job folder stands alone: no working file or second folder is left
    // beside it.
    EXPECT_EQ(QDir(out()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
    // The data copy is the cleaned job: locations in display form, defaults filled.
    QByteArray data = testing::readFile(expected[0]);
    // The display form is in capitals with runs of spaces made one, so "Admin  Building" with its
    // two spaces may no longer occur in the copy.
    EXPECT_TRUE(data.contains("\"ADMIN BUILDING\"")) << data.left(400).toStdString();
    EXPECT_FALSE(data.contains("Admin  Building"));
    // Nothing of the run was stored as settings.
    EXPECT_FALSE(_store->get("site_last_name").has_value());
}

TEST_F(BatchCommandTest, ReportOptionLimitsTheRun) {
    Outcome r = run(
        {"--out", out(), "--report", "fails", "--report", "totals", QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Two reports and the data copy, which is written although --report does not name it. The
    // Totals report comes before the Fails report here even though the options name them the other
    // way round.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(" - Totals_Report_2021-09-06.pdf")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" - Fails_Report_2021-09-06.pdf")) << lines[2].toStdString();
}

// A report asked for by name that has nothing to list is not written, and a warning says why;
// one that has something is written as asked.
TEST_F(BatchCommandTest, AReportAskedForWithNothingToListIsNamedAsNotWritten) {
    // Neither item fails, has an RCD test or is an emergency light. The microwave has no leakage
    // reading, so it does not count for the leakage report, and of the reports asked for only
    // Totals has something to show.
    const QString passes = tempPath("passes.csv");
    testing::writeFile(passes,
                       "Test ID,Tag ID,Date,Appliance,Result\n"
                       "1,T1,05/03/2024,Kettle,Pass\n"
                       "2,T2,05/03/2024,Microwave,Pass\n");
    Outcome r =
        run({"--out", out(), "--site-name", "S", "--report", "fails", "--report", "rcd", "--report",
             "microwave", "--report", "emergency", "--report", "totals", passes});
    // A report left out for want of items is a warning, not an error, so the exit code stays 0.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString job = out() + "/S - 2024-03-05/";
    EXPECT_EQ(
        r.out.split('\n', Qt::SkipEmptyParts),
        (QStringList{job + "S - Data_2024-03-05.csv", job + "S - Totals_Report_2024-03-05.pdf"}));
    // The complete error output is compared, so a warning too many, for instance one about the
    // Totals report, would fail here as well.
    EXPECT_EQ(r.err.split('\n', Qt::SkipEmptyParts),
              (QStringList{"quorvane_batch: warning: --report fails: the Fails Report was not "
                           "written: no item failed",
                           "quorvane_batch: warning: --report rcd: the RCD Report was not "
                           "written: no item has an RCD test",
                           "quorvane_batch: warning: --report microwave: the Microwave Leakage "
                           "Report was not written: no item is a microwave oven tested for "
                           "leakage",
                           "quorvane_batch: warning: --report emergency: the Emergency / Exit "
                           "Light Report was not written: no item is an emergency or exit "
                           "light"}));

    // The same file now holds a single failed item, and the run goes to a fresh folder. With
    // something to list, the Fails report is written and no warning is given.
    testing::writeFile(passes,
                       "Test ID,Tag ID,Date,Appliance,Result\n"
                       "1,T1,05/03/2024,Kettle,Fail\n");
    r = run({"--out", tempPath("with-fail"), "--site-name", "S", "--report", "fails", passes});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("S - Fails_Report_2024-03-05.pdf")) << r.out.toStdString();
}

TEST_F(BatchCommandTest, RetestDueIsWrittenOnlyWhenAskedFor) {
    Outcome r = run({"--out", out(), "--site-name", "Riverside", "--report", "retest-due",
                     QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString job = out() + "/Riverside - 2021-09-06/";
    const QString report = job + "Riverside - Retest_Due_Report_2021-09-06.pdf";
    // The comparison is exact: naming this one report keeps the usual ones out, and only the data
    // copy comes with it.
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{job + "Riverside - Data_2021-09-06.csv", report}));
    QProcess text;
    // The final "-" sends the text to standard output, from where it is read below; -layout keeps
    // what stands on one line of the page on one line of text.
    text.start("pdftotext", {"-layout", report, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(read.contains("Retest Due Report")) << read.left(300).toStdString();
    // The day is that of the job, 2021-09-06, written day first. It is not the day of the run, so
    // the expectation does not change with the calendar.
    EXPECT_TRUE(read.contains("Due as of 06/09/2021"));
    EXPECT_TRUE(read.contains(QRegularExpression("TOTAL DUE: \\d+")))
        << read.right(300).toStdString();

    // Without --report the run writes the usual set, which leaves it out.
    r = run({"--out", tempPath("all"), QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Retest_Due")) << r.out.toStdString();
}

TEST_F(BatchCommandTest, ErrorsNameTheFileAndTheProblem) {
    testing::writeFile(tempPath("not-an-image.png"), "this is text");
    testing::writeFile(tempPath("plain-file"), "x");
    const QString folder = tempPath("export.csv");
    // A folder whose name ends like an export, to tell "is a folder" apart from "does not exist".
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = tempPath("pipe.csv");
    // Opening a named pipe for reading blocks until somebody writes to it. The program therefore
    // has to look at the kind of file before it opens it, or this case would hang until the time
    // limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // `inError` is only a part of the message, so the cases fix the name and the problem but leave
    // the rest of the wording free.
    struct Case {
        QStringList args;
        int exitCode;
        QString inError;
    };
    // Code 2 marks a command line that cannot be right whatever the files hold, such as a missing
    // --out or an unknown report; code 1 marks a proper command that meets a bad file or folder.
    const Case cases[] = {
        {{"--out", out(), tempPath("missing.csv")},
         1,
         tempPath("missing.csv") + ": does not exist"},
        {{"--out", tempPath("plain-file") + "/sub", QStringLiteral(QR_SAMPLE_CSV)},
         1,
         tempPath("plain-file") + "/sub"},
        {{"--out", out(), "--logo", tempPath("not-an-image.png"), QStringLiteral(QR_SAMPLE_CSV)},
         1,
         tempPath("not-an-image.png") + ": the image data"},
        {{"--out", out()}, 2, "no CSV file given"},
        {{QStringLiteral(QR_SAMPLE_CSV)}, 2, "--out DIR is required"},
        {{"--out", out(), "--report", "nope", QStringLiteral(QR_SAMPLE_CSV)}, 2, "unknown report"},
        {{"--bogus"}, 2, "bogus"},
        // What stands at the path is named as it is, never as missing.
        {{"--out", out(), folder}, 1, folder + ": is a folder, not a file"},
        {{"--out", out(), "/dev/null"}, 1, "/dev/null: is not a regular file"},
        {{"--out", out(), fifo}, 1, fifo + ": is not a regular file"},
        {{"--out", out(), "--logo", folder, QStringLiteral(QR_SAMPLE_CSV)},
         1,
         folder + ": is a folder, not a file"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.inError))
            << c.args.join(' ').toStdString() << " said: " << r.err.toStdString();
        // The message has to come first, with the program's name in front, and nothing else may be
        // printed before it.
        EXPECT_TRUE(r.err.startsWith("quorvane_batch: ")) << r.err.toStdString();
    }
}

// An export of another testing package, whose columns the program does not know.
const QByteArray kForeignExport =
    "Client Name,Site Name,Location Name,Asset Id,Asset Description,Asset Class,Test Date,"
    "Pass/Fail,Retest (Months),Asset Make,Person\n"
    "Harbour Foods,Quay Street,Kitchen,A1001,Kettle,Class I,05/03/2024,P,12,Breville,Dana Reid\n"
    "Harbour Foods,Quay Street,Office,A1002,Desk Lamp,Class II,05/03/2024,f,24,Anglepoise,"
    "Dana Reid\n"
    "Harbour Foods,Quay Street,Office,A1003,\"Extension Lead, 4 way\",Class I,06/03/2024,p,12,"
    "Masterplug,Dana Reid\n";

// The lines of the text a PDF reader gets out of the file, white space runs made one space.
QStringList pdfLines(const QString& path) {
    // -layout matters here: it keeps the cells of a table row on one line of text, which the
    // expressions for whole register lines depend on.
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {"-layout", path, "-"});
    EXPECT_TRUE(reader.waitForFinished(20000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n')) {
        // simplified() also drops the form feed that pdftotext puts between pages, so an
        // expression starting with ^ matches the first line of a later page too.
        QString simple = line.simplified();
        if (!simple.isEmpty()) lines.append(simple);
    }
    return lines;
}

TEST_F(BatchCommandTest, ForeignExportIsMatchedAndGivesAFullRegister) {
    // The text of the PDF is the only thing this test can judge the register by, so without the
    // tool it is skipped and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    QString csv = tempPath("po.csv");
    testing::writeFile(csv, kForeignExport);
    Outcome r = run({"--out", out(), "--report", "register", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One warning for each heading that was matched to a field of another name. The file's path is
    // part of each line, so that a run over several exports stays readable.
    for (const char* warning :
         {"column \"Site Name\" read as Site", "column \"Location Name\" read as Room",
          "column \"Asset Id\" read as Test ID", "column \"Asset Description\" read as Appliance",
          "column \"Test Date\" read as Date", "column \"Pass/Fail\" read as Result",
          "column \"Retest (Months)\" read as Period", "column \"Asset Make\" read as Brand",
          "column \"Person\" read as Operator"}) {
        EXPECT_TRUE(r.err.contains("quorvane_batch: warning: " + csv + ": " + warning))
            << warning << " not in: " << r.err.toStdString();
    }
    // Columns with no matching field are told as well, so their data does not drop out unnoticed.
    // The line break in the expected text makes sure the warning ends there.
    for (const char* unread : {"Client Name", "Asset Class"}) {
        EXPECT_TRUE(r.err.contains(QStringLiteral("quorvane_batch: warning: %1: column \"%2\" is "
                                                  "not read\n")
                                       .arg(csv, unread)))
            << unread << " not in: " << r.err.toStdString();
    }
    // Nine columns read under another name and two not read make 11 lines. One more would mean,
    // for example, that the results "P", "f" and "p" were reported as unclear.
    EXPECT_EQ(r.err.count('\n'), 11) << r.err.toStdString();

    QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 2);
    // The job takes the date of its latest test: the items are dated 05/03/2024 and 06/03/2024, so
    // the name ends in 2024-03-06.
    EXPECT_TRUE(written[1].endsWith(" - Appliance_Register_2024-03-06.pdf"))
        << written[1].toStdString();
    const QStringList lines = pdfLines(written[1]);
    // True when the expression is found in some line. Without anchors it may match in the middle
    // of a line, so the expressions below use ^ and $ where the place matters.
    auto has = [&](const QString& pattern) {
        QRegularExpression re(pattern);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return re.match(line).hasMatch(); });
    };
    const QString allLines = lines.join('\n');
    // Each item's line: ID, date, period, description, make, result.
    EXPECT_TRUE(has("^A1001 05/03/2024 12 Kettle Breville Pass")) << allLines.toStdString();
    // The export says "f" in lower case; the register has to show Fail, in the same word as any
    // other export.
    EXPECT_TRUE(has("^A1002 05/03/2024 24 Desk Lamp Anglepoise Fail")) << allLines.toStdString();
    // The comma of the quoted "Extension Lead, 4 way" does not split the field, and the cleaned
    // text no longer has it.
    EXPECT_TRUE(has("^A1003 06/03/2024 12 Extension Lead 4 way Masterplug Pass"))
        << allLines.toStdString();
    // Grouped by the rooms the export named; the tester is the export's person.
    EXPECT_TRUE(has("NO BUILDING KITCHEN")) << allLines.toStdString();
    // The export has no column for the building, so its rooms are grouped under NO BUILDING, with
    // the room names in capitals.
    EXPECT_TRUE(has("NO BUILDING OFFICE")) << allLines.toStdString();
    EXPECT_FALSE(has("UNKNOWN ROOM")) << allLines.toStdString();
    EXPECT_TRUE(has("^DANA REID$")) << allLines.toStdString();  // in display form, as all testers
    EXPECT_TRUE(has("TOTAL-TESTED: 3")) << allLines.toStdString();
}

// True when some line of `lines` matches the expression.
bool anyLine(const QStringList& lines, const QString& pattern) {
    // Does the same as the lambda of the test above, for lists of lines passed in. The search is
    // unanchored, so a pattern for a whole line has to bring its own ^ and $.
    QRegularExpression re(pattern);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return re.match(line).hasMatch(); });
}

TEST_F(BatchCommandTest, ExportsInOtherWordingsGiveRegistersWithAllTheirValues) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    // One export with everything expected of it. The field is called register_ because `register`
    // is a reserved word in C++.
    struct Case {
        QByteArray csv;
        QStringList warnings;   // after "quorvane_batch: warning: <file>: "
        QStringList register_;  // expressions a line of the Register matches
        QString fail;           // the expression of the failed item's line in the Fails report
    };
    // The warnings are in the order they are printed: the columns read under another name from
    // left to right, then those not read, so "Status" comes last though it is the third column.
    // Headings that give no warning, such as "Tag ID" or "Tested By", are known as they stand.
    const Case cases[] = {
        {"Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Test Date,"
         "Retest Interval,Engineer,Failure Reason,Result,Visual\n"
         "T1,Kettle,Breville,Main,Kitchen,05/03/2024,12,Ann Lee,,Pass,ok\n"
         "T2,Heater,Dimplex,Main,Office,05/03/2024,24,Ann Lee,Cracked plug,Fail,ok\n",
         {"column \"Equipment Description\" read as Appliance",
          "column \"Manufacturer\" read as Brand", "column \"Building Name\" read as Building",
          "column \"Room Name\" read as Room", "column \"Test Date\" read as Date",
          "column \"Retest Interval\" read as Period", "column \"Engineer\" read as Operator",
          "column \"Failure Reason\" read as Fail Reason", "column \"Visual\" is not read"},
         {"^T1 05/03/2024 12 Kettle Breville Pass", "^T2 05/03/2024 24 Heater Dimplex Fail",
          "^MAIN KITCHEN$", "^MAIN OFFICE$", "^ANN LEE$"},
         "^T2 05/03/2024 Heater Dimplex Cracked plug$"},
        {"No.,Barcode,Appliance Type,Brand,Room/Area,Date of Test,Outcome,Tested By,Remarks\n"
         "1,B-01,Kettle,Russell Hobbs,Kitchen,06/03/2024,Passed,Bo Chan,\n"
         "2,B-02,Fan,Dyson,Hall,06/03/2024,Failed,Bo Chan,Frayed lead\n",
         {"column \"No.\" read as Test ID", "column \"Barcode\" read as Tag ID",
          "column \"Appliance Type\" read as Appliance", "column \"Room/Area\" read as Room",
          "column \"Date of Test\" read as Date", "column \"Outcome\" read as Result",
          "column \"Remarks\" read as Fail Reason"},
         {"^1 06/03/2024 Kettle Russell Hobbs Pass$", "^2 06/03/2024 Fan Dyson Fail$",
          "^NO BUILDING KITCHEN$", "^NO BUILDING HALL$", "^BO CHAN$"},
         "^2 06/03/2024 Fan Dyson Frayed lead$"},
        {"Item No,Date Tested,Overall Result,Initials,Location,Make,Description,Notes,"
         "Frequency (Months)\n"
         "7,07/03/2024,P,CD,Lab,Bosch,Drill,,6\n"
         "8,07/03/2024,F,CD,Lab,Makita,Saw,Blade guard loose,6\n",
         {"column \"Item No\" read as Test ID", "column \"Date Tested\" read as Date",
          "column \"Overall Result\" read as Result", "column \"Initials\" read as Operator",
          "column \"Location\" read as Room", "column \"Make\" read as Brand",
          "column \"Description\" read as Appliance", "column \"Notes\" read as Fail Reason",
          "column \"Frequency (Months)\" read as Period"},
         {"^7 07/03/2024 6 Drill Bosch Pass$", "^8 07/03/2024 6 Saw Makita Fail$",
          "^NO BUILDING LAB$", "^CD$"},
         "^8 07/03/2024 Saw Makita Blade guard loose$"},
        // An in-service flag beside the test's status: the failed item is still a fail.
        {"Asset Id,Asset Description,Status,Test Status,Date Inspected,Inspected By,Block,"
         "Sub Location\n"
         "A1,Toaster,In Service,Pass,08/03/2024,Di Eve,North,Cafe\n"
         "A2,Urn,In Service,Fail,08/03/2024,Di Eve,North,Cafe\n",
         {"column \"Asset Id\" read as Test ID", "column \"Asset Description\" read as Appliance",
          "column \"Test Status\" read as Result", "column \"Date Inspected\" read as Date",
          "column \"Inspected By\" read as Operator", "column \"Block\" read as Building",
          "column \"Sub Location\" read as Room", "column \"Status\" is not read"},
         {"^A1 08/03/2024 Toaster Pass$", "^A2 08/03/2024 Urn Fail$", "^NORTH CAFE$", "^DI EVE$"},
         "^A2 08/03/2024 Urn$"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv.left(60).toStdString());
        // The counter is raised here and used again for the folder name, so each case has its own
        // export and output folder, for example export1.csv and out1.
        const QString csv = tempPath(QStringLiteral("export%1.csv").arg(++n));
        testing::writeFile(csv, c.csv);
        const QString folder = tempPath(QStringLiteral("out%1").arg(n));
        Outcome r = run({"--out", folder, "--report", "register", "--report", "fails", csv});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList expected;
        for (const QString& warning : c.warnings) {
            expected.append("quorvane_batch: warning: " + csv + ": " + warning);
        }
        // Order and number must agree too, so a heading wrongly reported, or one silently passed
        // over, fails the case.
        EXPECT_EQ(r.err.split('\n', Qt::SkipEmptyParts), expected);
        const QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
        // The data copy, the register and the Fails report, in this order; the indexes 1 and 2
        // below rely on it.
        ASSERT_EQ(written.size(), 3) << r.out.toStdString();
        const QStringList reg = pdfLines(written[1]);
        for (const QString& pattern : c.register_) {
            EXPECT_TRUE(anyLine(reg, pattern)) << pattern.toStdString() << " not in:\n"
                                               << reg.join('\n').toStdString();
        }
        // Each export has two items, one passed and one failed. The two totals together show that
        // no row was lost and that the failed one was recognised from words such as "Failed" or
        // "F".
        EXPECT_TRUE(anyLine(reg, "TOTAL-TESTED: 2")) << reg.join('\n').toStdString();
        const QStringList fails = pdfLines(written[2]);
        // An item without a given reason ends its line after the name, as the urn of the last case
        // does; otherwise the text of the matched remark column follows.
        EXPECT_TRUE(anyLine(fails, c.fail)) << fails.join('\n').toStdString();
        EXPECT_TRUE(anyLine(fails, "TOTAL FAILS: 1")) << fails.join('\n').toStdString();
    }
}

TEST_F(BatchCommandTest, AJobOfTwoInstrumentsWithOtherSpellingsCountsEveryItem) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    // Two exports of each instrument; the second instrument spells five columns its own way.
    const QByteArray first =
        "Test ID,Tag ID,Date,Test Period,Building,Room,Appliance,Brand/Make,Result,"
        "Fail Reason/Repair Note,Earth Bond Result Read/Limit,User\n";
    // Twelve columns like the first heading line and in the same order, with six of them named
    // differently. That is what lets the program match them by position.
    const QByteArray second =
        "Test ID,Tag ID,Test Date,Period,Building,Room,Appliance,Brand,Result,Reason,Earth Bond,"
        "Tester\n";
    // Uneven numbers, 5 + 6 + 5 + 5 = 21, so a dropped file or row shows up in the total.
    const int counts[] = {5, 6, 5, 5};
    QStringList files;
    // Runs on across the files and is not reset for each, which makes the test IDs 1 to 21 unique;
    // a repeated ID could otherwise blur the count.
    int item = 0;
    for (int f = 0; f < 4; ++f) {
        // Files 0 and 2 use the first spelling, files 1 and 3 the second, and the tester changes
        // along with it.
        QByteArray text = f % 2 == 0 ? first : second;
        const QByteArray tester = f % 2 == 0 ? "Ann Lee" : "Bo Chan";
        for (int i = 0; i < counts[f]; ++i, ++item) {
            // The periods go 12, 24, 6 in turn over all the items. With 21 items each period comes
            // 7 times, which is what the retest table is checked for.
            const QByteArray period = item % 3 == 0 ? "12" : item % 3 == 1 ? "24" : "6";
            text += QByteArray::number(item + 1) + ",T" + QByteArray::number(item + 1) + ",0" +
                    QByteArray::number(f + 1) + "/03/2024," + period +
                    ",Main,Hall,Kettle,Breville,Pass,,0.10/0.15," + tester + "\n";
        }
        files.append(tempPath(QStringLiteral("export%1.csv").arg(f + 1)));
        testing::writeFile(files.last(), text);
    }
    Outcome r =
        run(QStringList{"--out", out(), "--report", "totals", "--report", "register"} + files);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One line for each export in the second spelling, naming the headings that differ.
    for (int f : {1, 3}) {
        EXPECT_TRUE(r.err.contains("quorvane_batch: warning: " + files[f] +
                                   ": its columns were read as " + files[0] +
                                   "'s, position by position: \"Test Date\" as \"Date\", "
                                   "\"Period\" as \"Test Period\", \"Brand\" as \"Brand/Make\", "
                                   "\"Reason\" as \"Fail Reason/Repair Note\", \"Earth Bond\" as "
                                   "\"Earth Bond Result Read/Limit\", \"Tester\" as \"User\"\n"))
            << r.err.toStdString();
    }
    // Two lines in all: the third export has the headings of the first and must not cause a
    // warning.
    EXPECT_EQ(r.err.count('\n'), 2) << r.err.toStdString();
    const QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 3);
    // The register comes before the Totals report in the output although the options name them the
    // other way round, hence index 1 here and 2 below.
    const QStringList reg = pdfLines(written[1]);
    EXPECT_TRUE(anyLine(reg, "TOTAL-TESTED: 21")) << reg.join('\n').toStdString();
    // Each tester once, in the display form.
    EXPECT_EQ(reg.filter(QRegularExpression("^(ANN LEE|BO CHAN)$")),
              QStringList({"ANN LEE", "BO CHAN"}));
    const QStringList totals = pdfLines(written[2]);
    const QString all = totals.join('\n');
    // Every item in the retest table: 7 at 6, 7 at 12 and 7 at 24 months.
    EXPECT_TRUE(anyLine(totals, "^6 months 7 0 0 0 0 7$")) << all.toStdString();
    EXPECT_TRUE(anyLine(totals, "^12 months 7 0 0 0 0 7$")) << all.toStdString();
    EXPECT_TRUE(anyLine(totals, "^24 months 7 0 0 0 0 7$")) << all.toStdString();
    EXPECT_TRUE(anyLine(totals, "^TOTAL: 21$")) << all.toStdString();
    EXPECT_TRUE(anyLine(totals, "^TOTAL TESTS: 21$")) << all.toStdString();
}

TEST_F(BatchCommandTest, ColumnsAreMatchedAsRememberedOrByHand) {
    QString csv = tempPath("po.csv");
    testing::writeFile(csv, kForeignExport);
    // The window remembered "Asset Id" as the tag and "Client Name" as the building.
    QString config = tempPath("config");
    {
        // Writes to the very file the batch program reads when XDG_CONFIG_HOME is `config`. The
        // braces end the life of the store before the other process opens the file.
        platform::SettingsStore settings(config + "/Quorvane/Quorvane Reports.ini");
        columns::ColumnSet set = columns::columnSetOfText(kForeignExport, csv);
        // The guess is the starting point, an array indexed by field that holds the number of a
        // column, or -1 for none; only the three fields changed below differ from it.
        columns::Match match = columns::guessMatch(set);
        // The guess gives "Asset Id" to Test ID, so that field is cleared first; otherwise one
        // column would stand for two fields at once.
        match[int(columns::Field::TestId)] = -1;
        match[int(columns::Field::TagId)] = set.indexOf("Asset Id");
        match[int(columns::Field::Building)] = set.indexOf("Client Name");
        // The match is stored together with the column set, and the run below, which has the same
        // headings, is expected to find it again and prefer it to its own guess.
        columns::rememberMatch(settings, set, match);
    }
    Outcome remembered = run({"--out", out(), "--report", "register", csv}, config);
    ASSERT_EQ(remembered.exitCode, 0) << remembered.err.toStdString();
    // Without the remembered match this column would be read as Test ID, as the test of the
    // foreign export shows, so the line proves that the settings were used.
    EXPECT_TRUE(remembered.err.contains(csv + ": column \"Asset Id\" read as Tag ID"))
        << remembered.err.toStdString();
    EXPECT_TRUE(remembered.err.contains(csv + ": column \"Client Name\" read as Building"))
        << remembered.err.toStdString();

    // By hand, on top of the guess: one column moved, one left unread.
    Outcome hand = run({"--out", tempPath("out2"), "--report", "register", "--map",
                        "asset id=Tag ID", "--map", "Person=None", csv});
    // Uses the test's usual settings, not the remembered match. "asset id" finds the column "Asset
    // Id" despite the small letters, and "None" is a value --map accepts in place of a field.
    ASSERT_EQ(hand.exitCode, 0) << hand.err.toStdString();
    EXPECT_TRUE(hand.err.contains(csv + ": column \"Asset Id\" read as Tag ID"))
        << hand.err.toStdString();
    // A column set to None by hand is left out knowingly, so it is neither reported as read nor
    // warned about as unread.
    EXPECT_FALSE(hand.err.contains("Person")) << hand.err.toStdString();
    // Moving the column takes it away from the field the guess had given it, and nothing else
    // steps in as Test ID.
    EXPECT_FALSE(hand.err.contains("read as Test ID")) << hand.err.toStdString();

    struct Case {
        QStringList args;
        int exitCode;
        QString error;
    };
    QString unknown = tempPath("unknown.csv");
    // Neither heading resembles a field of the program. Without at least one of the four fields
    // named in the error there is no item to report on, so the run is refused.
    testing::writeFile(unknown, "Colour,Weight\nred,4\n");
    // A mapping in the right form whose column the file lacks is a matter of that file and gives
    // code 1. An unknown field or a missing "=" is wrong for any file and gives code 2.
    const Case cases[] = {
        {{"--out", out(), unknown},
         1,
         unknown + ": no column could be read as Test ID, Tag ID, Appliance or Result (its "
                   "columns: \"Colour\", \"Weight\"); name the columns with --map "
                   "\"COLUMN=FIELD\"\n"},
        {{"--out", out(), "--map", "Size=Room", csv}, 1, csv + ": has no column \"Size\""},
        {{"--out", out(), "--map", "Asset Id=Colour", csv}, 2, "--map wants \"COLUMN=FIELD\""},
        {{"--out", out(), "--map", "Asset Id", csv}, 2, "--map wants \"COLUMN=FIELD\""},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        // The error has to be the first line, so no warning about the columns may come before it.
        EXPECT_TRUE(r.err.startsWith("quorvane_batch: " + c.error)) << r.err.toStdString();
    }
}

// A file name that is not UTF-8 (from a Latin-1 system) cannot be opened by its name here: the
// error says so rather than that the file does not exist.
TEST_F(BatchCommandTest, FileNameNotUtf8IsNamedWithItsByte) {
    QProcess process;
    // The shell script uses relative names, so both the export and the folder "out" land in the
    // test's own folder.
    process.setWorkingDirectory(tempPath("."));
    // QProcess hands its arguments on as UTF-8, so the shell makes the name's bytes (and removes
    // the file, which the test's own folder could not name either).
    process.start("sh", {"-c",
                         "name=$(printf 'caf\\351.csv'); printf 'Test ID\\n1\\n' > \"$name\"; "
                         "\"$0\" --out out \"$name\"; code=$?; rm \"$name\"; exit $code",
                         QStringLiteral(QR_BATCH_EXE)});
    // In the script "$0" is the batch program. Its exit code is kept in `code` before rm runs,
    // because rm would replace it with its own.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    // Octal 351 is the byte 0xE9. The message shows it as the four characters \xE9, so the error
    // text itself stays valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              "quorvane_batch: caf\\xE9.csv: its name is not UTF-8 text, and this program "
              "opens files by UTF-8 names only; rename it\n");
    // The name is refused before the output folder is made, so a failed run leaves no empty folder
    // behind.
    EXPECT_FALSE(QFileInfo::exists(tempPath("out")));
}

// The working files cannot be made: the error names the folder they were to go in.
TEST_F(BatchCommandTest, TemporaryFolderThatCannotBeUsedIsNamed) {
    // A regular file where a folder is wanted fails for root as well, so the test does not depend
    // on who runs it.
    const QString notAFolder = tempPath("tmp-file");
    testing::writeFile(notAFolder, "a file where TMPDIR should be a folder");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", notAFolder);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QR_BATCH_EXE), {"--out", out(), QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The text ends at the opening bracket on purpose: what follows gives the reason and is left
    // out of the comparison.
    EXPECT_TRUE(err.startsWith("quorvane_batch: " + notAFolder +
                               ": no temporary folder could be made in this folder ("))
        << err.toStdString();
    // The working folder is needed before anything is written, so its failure must leave the
    // output folder unmade.
    EXPECT_FALSE(QFileInfo::exists(out()));
}

// The folders in `folder`, for a message.
QString entriesOf(const QString& folder) {
    // A folder that does not exist has no entries, so the result is then an empty string, the same
    // as for an empty folder.
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(", ");
}

// SIGINT or SIGTERM stops the run: the working folder (with its copies of the data) and what
// Save ALL had made are removed, one line says so, and the exit code is the one a shell gives
// for the signal. Stopped once while the data is read and once while the reports are written.
TEST_F(BatchCommandTest, ASignalStopsTheRunAndLeavesNothingBehind) {
    // The export has to be large enough that the run is still busy when the signal arrives; with a
    // small one it could be over before the test notices the moment to send it.
    QByteArray big = "Test ID,Tag ID,Date,Building,Room,Appliance,Result,Fail Reason/Repair Note\n";
    for (int i = 1; i <= 150000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Spreads 150,000 items over 20 blocks and 400 room numbers and fails every tenth, 15,000
        // in all, so that the reports take time as well as the reading.
        big += n + ",T" + n + ",06/09/2021,Block " + QByteArray::number(i % 20) + ",Room " +
               QByteArray::number(i % 400) + ",Kettle " + n +
               (i % 10 == 0 ? ",Fail,Frayed lead\n" : ",Pass,\n");
    }
    const QString exportPath = tempPath("big.csv");
    testing::writeFile(exportPath, big);
    struct Case {
        int signal;
        QString name;
        bool duringReports;  // else as soon as the merged copy of the data is there
        int exitCode;
    };
    // A shell reports 128 plus the number of the signal: 128 + 2 = 130 for SIGINT and 128 + 15 =
    // 143 for SIGTERM.
    const Case cases[] = {{SIGINT, "SIGINT", false, 130}, {SIGTERM, "SIGTERM", true, 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each case gets a temporary folder of its own. The test can then find the working folder
        // in it while the run goes on, and see afterwards that it is empty.
        const QString tmp = tempPath("tmp-" + c.name);
        ASSERT_TRUE(QDir().mkpath(tmp));
        const QString outDir = tempPath("out-" + c.name);
        const QString jobFolder = outDir + "/S - 2021-09-06";
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QR_BATCH_EXE),
                      {"--out", outDir, "--site-name", "S", exportPath});
        ASSERT_TRUE(process.waitForStarted());
        // Tells whether the run has come to the point where the signal is wanted: the job folder
        // exists, or some working folder holds the merged data.
        auto reached = [&] {
            if (c.duringReports) return QFileInfo::exists(jobFolder);
            // The name of the working folder is not known beforehand, so each folder below the
            // temporary one is looked into.
            for (const QString& work : QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (QFileInfo::exists(tmp + "/" + work + "/merged.csv")) return true;
            }
            return false;
        };
        // waitForFinished(2) serves as the pause between two looks, at most 2 ms, and returns true
        // if the run ends. The loop therefore stops as well when the awaited moment never comes.
        while (!reached() && !process.waitForFinished(2)) {
        }
        // Catches a run that was over too early. Without a running process there would be no valid
        // process number to send the signal to.
        ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before the signal";
        ASSERT_EQ(::kill(pid_t(process.processId()), c.signal), 0);
        ASSERT_TRUE(process.waitForFinished(60000));
        // A process that dies of a signal is reported as crashed. A normal exit shows that the
        // program caught the signal and ended by itself after clearing up.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(
            QString::fromUtf8(process.readAllStandardError()),
            "quorvane_batch: stopped by " + c.name + "; the files of this run were removed\n");
        // The paths of the finished files must not be listed, since those files have just been
        // removed.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_EQ(entriesOf(tmp), QString());
        // The run had created this folder itself, so it goes too and not only the job folder in
        // it.
        EXPECT_FALSE(QFileInfo::exists(outDir)) << entriesOf(jobFolder).toStdString();
    }
}

// Control characters of an export reach the terminal shown, never raw, in findings and in the
// other warnings alike.
TEST_F(BatchCommandTest, ControlCharactersInWarningsAreShown) {
    // The escape character followed by [2J clears a terminal. The export has it once in a heading
    // and once in a result, so two different kinds of warning have to deal with it.
    const QString path = tempPath("ctl.csv");
    testing::writeFile(path,
                       "Test ID,Tag ID,Date,Appliance,Result,No\x1B[2Jtes\n"
                       "1,T1,05/03/2024,Kettle,Fa\x1B[2Jil,x\n");
    Outcome r = run({"--out", out(), "--site-name", "S", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QChar(0x1B))) << r.err.toStdString();
    // Only the control character is rewritten, as \x1B; the printable rest, [2J, stays, so the
    // reader can still recognise the heading in the file.
    EXPECT_TRUE(r.err.contains("column \"No\\x1B[2Jtes\" is not read")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\"Fa\\x1B[2Jil\" (1 row, line 2)")) << r.err.toStdString();
}

// A reader that goes away before the end (`| head -1`) does not stop the run half-way: the job
// is written whole, the working folder removed, and the failed output is an error at the end.
TEST_F(BatchCommandTest, OutputThatCannotBeWrittenIsAnErrorAtTheEnd) {
    // A temporary folder used by this run alone, so that the check at the end can expect it to be
    // empty.
    const QString tmp = tempPath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    process.setProcessEnvironment(env);
    // The reader ends at once, long before the first line of the run.
    process.start(
        "bash", {"-c", "\"$0\" \"$@\" | true; exit ${PIPESTATUS[0]}", QStringLiteral(QR_BATCH_EXE),
                 "--out", out(), "--site-name", "S", QStringLiteral(QR_SAMPLE_CSV)});
    // bash is needed for PIPESTATUS: the status of the pipeline would be that of `true`, its last
    // command, while index 0 holds that of the batch program.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    // "Broken pipe" is the text of a failed write. The program must therefore have survived the
    // closed pipe, whose signal would by default end it without a message.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              "quorvane_batch: standard output could not be written (Broken pipe); the list of "
              "files written is not complete\n");
    EXPECT_EQ(entriesOf(tmp), QString());
    // The data copy and the six reports, as many as a run of the sample job with a working output
    // writes.
    EXPECT_EQ(QDir(out() + "/S - 2021-09-06").entryList(QDir::Files).size(), 7);
}

TEST_F(BatchCommandTest, HelpAndVersion) {
    // No file and no --out is given: the options that only inform must work without what a job
    // requires.
    Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--out <DIR>")) << help.out.toStdString();
    // --help lists --help-all, which prints the same options and Qt's own, and runs no job.
    EXPECT_TRUE(help.out.contains("--help-all")) << help.out.toStdString();
    Outcome all = run({"--help-all"});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_TRUE(all.out.contains("--out <DIR>")) << all.out.toStdString();
    // No complaint about the missing --out or export may appear beside the help text.
    EXPECT_TRUE(all.err.isEmpty()) << all.err.toStdString();
    Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The comparison is exact, so this line has to be changed together with the version of the
    // program.
    EXPECT_EQ(version.out.trimmed(), "quorvane_batch 4.1.0");
}

// The bytes of a PDF without what says when it was made.
QByteArray comparablePdf(const QByteArray& bytes) {
    // Matches the creation date up to its closing bracket, and the line below does the same for
    // the document ID. Both differ between two runs with equal content; the expressions are static
    // so that they are built only once.
    static const QRegularExpression stamp(QStringLiteral("/CreationDate *\\([^)]*\\)"));
    static const QRegularExpression id(QStringLiteral("/ID *\\[[^\\]]*\\]"));
    // Latin-1 maps each byte to one character and back, so the binary parts of the PDF survive the
    // round trip; read as UTF-8 they would be damaged.
    QString text = QString::fromLatin1(bytes);
    text.replace(stamp, QString()).replace(id, QString());
    return text.toLatin1();
}

// The text pdftotext reads from a PDF.
QString pdfText(const QString& path) {
    // Without -layout the text comes in reading order and not row by row, so this suits a search
    // for words; pdfLines is the one for whole table rows.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every finding of the check is a warning line; --strict makes them exit code 3, and nothing
// is written.
TEST_F(BatchCommandTest, FindingsAreWarningsAndStrictStopsBeforeWriting) {
    // 13 and 14 cannot be months, so the dates can only be read month first, and "Failed" under
    // the heading "Result" is not the expected word "Fail". That makes two findings.
    const QString unclear = tempPath("unclear.csv");
    testing::writeFile(unclear,
                       "Test ID,Date,Appliance,Result\n"
                       "1,9/13/2021,Kettle,Failed\n"
                       "2,9/14/2021,Lamp,Pass\n");
    Outcome r = run({"--out", out(), "--site-name", "Depot", unclear});
    // Findings alone do not fail a run: without --strict they are printed and the files are
    // written all the same.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both findings are compared word for word. The first names the value, how many rows hold it
    // and the line; the second gives the date that decided the order for the whole file.
    EXPECT_EQ(r.err.split('\n', Qt::SkipEmptyParts),
              (QStringList{"quorvane_batch: warning: " + unclear +
                               ": column \"Result\": 1 row holds a result that is neither pass "
                               "nor fail, so no report counts it as passed or as failed: "
                               "\"Failed\" (1 row, line 2)",
                           "quorvane_batch: warning: " + unclear +
                               ": its dates are read month first: line 2, column \"Date\": "
                               "\"9/13/2021\" cannot be day first, and no date of the file "
                               "written with slashes has a first part above 12"}));
    // Read month first, the job is dated 14 September 2021.
    EXPECT_TRUE(QFile::exists(out() + "/Depot - 2021-09-14/Depot - Data_2021-09-14.csv"))
        << r.out.toStdString();

    // A folder not used so far, so that its absence afterwards proves that the strict run wrote
    // nothing.
    const QString strictOut = tempPath("strict");
    r = run({"--out", strictOut, "--strict", unclear});
    EXPECT_EQ(r.exitCode, 3);
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    // The two warnings and the closing line; the indexes 0 and 2 below depend on this number.
    ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("quorvane_batch: warning: " + unclear));
    EXPECT_EQ(lines[2],
              "quorvane_batch: the check of the data found 2 things to look at "
              "(above); nothing was written (--strict)");
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(strictOut));

    // The sample has no findings, so the same option lets it through in silence, into the folder
    // the run before was not allowed to create.
    r = run({"--out", strictOut, "--strict", QStringLiteral(QR_SAMPLE_CSV)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Exports as Windows programs and spreadsheets save them give, with a warning each, the very
// files the UTF-8, comma-separated export gives.
TEST_F(BatchCommandTest, ExportsInOtherEncodingsAndSeparatorsWriteTheSameFiles) {
    // The reference export: an accented building, a comma inside a quoted cell and a tester with
    // an umlaut are the spots where a wrong encoding or separator would show.
    const QByteArray plain =
        "Test ID,Date,Building,Room,Appliance,Result,Tester Name\n"
        "1,05/03/2024,Caf\xC3\xA9,Hall,\"Kettle, 2L\",Pass,M\xC3\xBCller\n"
        "2,05/03/2024,Caf\xC3\xA9,Hall,Lamp,Fail,M\xC3\xBCller\n";
    QString text = QString::fromUtf8(plain);
    QByteArray windows1252;
    // Taking the low byte is enough because the characters used here have the same number in
    // Unicode and in Windows-1252: é is 0xE9 and ü is 0xFC. A character such as the euro sign
    // would need a real conversion.
    for (QChar c : text) windows1252.append(char(c.unicode()));
    // The same rows separated by tabs and ended by carriage return and line feed. "Kettle, 2L"
    // needs no quotes, since the comma separates nothing here.
    const QString tabbed = QString::fromUtf8(
        "Test ID\tDate\tBuilding\tRoom\tAppliance\tResult\tTester Name\r\n"
        "1\t05/03/2024\tCaf\xC3\xA9\tHall\tKettle, 2L\tPass\tM\xC3\xBCller\r\n"
        "2\t05/03/2024\tCaf\xC3\xA9\tHall\tLamp\tFail\tM\xC3\xBCller\r\n");
    // The byte order mark of little-endian UTF-16. The loop below accordingly appends the low byte
    // of each character before the high one.
    QByteArray utf16{"\xFF\xFE"};
    for (QChar c : tabbed) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QString semicolons = text;
    // The comma inside the cell is first parked as "|", so the general replacement passes it by,
    // and is then put back. Done in one step, "Kettle, 2L" would be split into two fields.
    semicolons.replace("\"Kettle, 2L\"", "Kettle| 2L").replace(',', ';').replace('|', ',');
    // The plain export has to stay first: its files are what the others are compared with, and it
    // is the one expected to give no warning.
    const std::pair<const char*, QByteArray> exports[] = {
        {"plain.csv", plain},
        {"windows.csv", windows1252},
        {"unicode.txt", utf16},
        {"semicolons.csv", semicolons.toUtf8()},
        {"sep.csv", "sep=;\n" + semicolons.toUtf8()},
    };
    std::map<QString, QByteArray> first;
    for (const auto& [name, bytes] : exports) {
        SCOPED_TRACE(name);
        const QString path = tempPath(name);
        testing::writeFile(path, bytes);
        const QString folder = tempPath(QStringLiteral("out-") + name);
        Outcome r = run({"--out", folder, "--site-name", "Depot", path});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // `first` is empty only in the first round, so this asks for silence from the plain export
        // and for some message from each of the others.
        EXPECT_EQ(r.err.isEmpty(), first.empty()) << r.err.toStdString();
        std::map<QString, QByteArray> files;
        for (const QString& written : r.out.split('\n', Qt::SkipEmptyParts)) {
            const QByteArray content = testing::readFile(written);
            // Stored under the bare file name, because the folders differ between the rounds. PDFs
            // lose their date and ID before they are compared.
            files[QFileInfo(written).fileName()] =
                written.endsWith(".pdf") ? comparablePdf(content) : content;
        }
        ASSERT_EQ(files.size(), 4u);  // the data copy, Register, Totals and Fails
        if (first.empty()) {
            first = files;
            const QByteArray& data = files["Depot - Data_2024-03-05.csv"];
            // Checks the reference itself, since otherwise all the exports could agree on the same
            // wrong text. The comma of the cell is dropped and the tester's name is in capitals,
            // umlaut included.
            EXPECT_TRUE(data.contains("\"Kettle 2L\"")) << data.toStdString();
            EXPECT_TRUE(data.contains("M\xC3\x9CLLER")) << "UTF-8 as ever";
        } else {
            EXPECT_TRUE(files == first);
        }
    }
}

// A line break typed into a cell and an inch mark in a bare field lose no item and no fail.
TEST_F(BatchCommandTest, ALineBreakInACellAndAnInchMarkLoseNoItemAndNoFail) {
    // Items 2 and 4 have a line break inside a quoted cell, one as a line feed and one with a
    // carriage return. Item 3 has a quote mark in an unquoted field, where it is plain text and
    // must not open a quoted one.
    const QString path = tempPath("odd.csv");
    testing::writeFile(path,
                       "Test ID,Date,Room,Appliance,Brand/Make,Result,Fail Reason/Repair Note,"
                       "Re-test Date,Tester Name\n"
                       "1,05/03/2024,Hall,Kettle,Breville,Pass,,05/03/2025,Ann\n"
                       "2,05/03/2024,Hall,Lamp,Ikea,Fail,\"Frayed cable\nplug cracked\","
                       "05/09/2024,Ann\n"
                       "3,05/03/2024,Office,13\" Monitor,Dell,Fail,Dead pixel,05/09/2024,Bob\n"
                       "4,05/03/2024,Office,Fan,Dimplex,Fail,\"Guard\r\nbroken\",05/09/2024,Bob\n"
                       "5,05/03/2024,Lab,Drill,Makita,Fail,Cable,05/09/2024,Cy\n");
    Outcome r = run({"--out", out(), "--site-name", "Depot", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(": 2 quoted fields run over line breaks (lines 3\u20134, lines "
                       "6\u20137)"))
        << r.err.toStdString();
    const QString job = out() + "/Depot - 2024-03-05/";
    const QString fails = pdfText(job + "Depot - Fails_Report_2024-03-05.pdf");
    // The four failed items and their joined reasons: a line break within a cell becomes one
    // space, whether it was written as one character or as two.
    for (const char* item :
         {"Lamp", "13\" Monitor", "Fan", "Drill", "Frayed cable plug cracked", "Guard broken"}) {
        EXPECT_TRUE(fails.contains(QString::fromUtf8(item))) << item << "\n" << fails.toStdString();
    }
    EXPECT_FALSE(fails.contains("Kettle"));
    const QString data = QString::fromUtf8(testing::readFile(job + "Depot - Data_2024-03-05.csv"));
    // A line for each record means that the breaks inside the cells are gone from the copy as
    // well.
    EXPECT_EQ(data.count('\n'), 6) << data.toStdString();  // the header and five items
    // The inch mark as written, in the data copy too.
    EXPECT_TRUE(data.contains(",13\" Monitor,13\" Monitor,")) << data.toStdString();
}

// A later export whose result column has another heading keeps its fails in the Fails report,
// whether its columns are read line for line or placed by field.
TEST_F(BatchCommandTest, AResultColumnOfAnotherNameKeepsItsFailsWhenMerged) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    // %1 stands for the heading of the result column, the only one in which the first two exports
    // differ.
    const QByteArray heading =
        "Test ID,Tag ID,Date,Period,Building,Room,Appliance,Brand/Make,%1,"
        "Fail Reason/Repair Note,Re-test Date,Tester Name\n";
    const QString first = tempPath("first.csv");
    testing::writeFile(first, QString::fromUtf8(heading).arg("Result").toUtf8() +
                                  "1,T1,13/09/2021,12,Main,Kitchen,Kettle,Bosch,Pass,,"
                                  "13/09/2022,Bob\n");
    // Has the same columns as the first export in the same places, with "Outcome" for "Result", so
    // its rows can be taken over position by position.
    const QString family = tempPath("family.csv");
    testing::writeFile(family, QString::fromUtf8(heading).arg("Outcome").toUtf8() +
                                   "2,T2,14/09/2021,12,Main,Office,Toaster,Dualit,F,Burnt,"
                                   "14/09/2022,Ann\n"
                                   "3,T3,14/09/2021,12,Main,Office,Heater,Dimplex,Failed,Burnt,"
                                   "14/09/2022,Ann\n");
    // Five columns in another order, which cannot be laid over the first export and have to be
    // placed by what each heading means.
    const QString other = tempPath("other.csv");
    testing::writeFile(other,
                       "Asset ID,Description,Outcome,Date of Test,Tested By\n"
                       "4,Drill,failed,14/09/2021,Ann\n");
    Outcome r =
        run({"--out", out(), "--site-name", "Depot", "--report", "fails", first, family, other});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "F", "Failed" and "failed" all have to be understood as fails before the check of the
    // results sees them; otherwise they would be reported here and be absent from the report.
    EXPECT_FALSE(r.err.contains("neither pass nor fail")) << r.err.toStdString();
    const QStringList written = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 2) << r.out.toStdString();
    // The latest test of the three files is dated 14/09/2021, so the merged job carries that day
    // and not the 13/09/2021 of the first export.
    ASSERT_TRUE(written[1].endsWith(" - Fails_Report_2021-09-14.pdf")) << r.out.toStdString();
    const QString fails = pdfText(written[1]);
    // One failed item for each spelling and both ways of merging: the toaster and heater come by
    // position, the drill by field.
    for (const char* item : {"Toaster", "Heater", "Drill"}) {
        EXPECT_TRUE(fails.contains(QString::fromUtf8(item))) << item << "\n" << fails.toStdString();
    }
    EXPECT_FALSE(fails.contains("Kettle")) << fails.toStdString();
}

}  // namespace
}  // namespace qr
