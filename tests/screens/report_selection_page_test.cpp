/*
 * Exercises the screen that offers reports for one job's CSV, driving it by button labels and
 * judging it by the navigator's top page, the message bar and the files on disk. A test writes a
 * CSV, opens the screen on it and waits for the records, since the buttons depend on them. Reports
 * and Save ALL finish in the background, so their results are awaited with the event loop running.
 * Folder choices are queued in `_dialogs` before the click that asks for them. The last tests swap
 * in other report generators, to hold, fail or stop a Save ALL that is under way.
 */
#include "pages/report_selection_page.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <memory>

#include "pages/pdf_viewer_page.h"
#include "platform/errors.h"
#include "reports/report_generators.h"
#include "screen_test.h"
#include "stopping_reports.h"
#include "widgets/background_task.h"

namespace qr {
namespace {

// Ten columns, so a row needs nine commas: "1,05/03/2024,A,R,Kettle,Pass,,,," ends in four empty
// fields. The RCD reading is the seventh field, the leakage the eighth, the print message the
// ninth and the earth bond reading the tenth; a comma too few or too many puts a reading under the
// wrong heading.
const QByteArray kHeader =
    "Test ID,Date,Building,Room,Appliance,Result,RCD Result,Leakage,Print Message,"
    "Earth Bond Result Read Limit\n";

// Adds the ways to open this screen and to wait for its records; the window, the dialogs and the
// temporary folders come from ScreenTest.
class ReportSelectionPageTest : public testing::ScreenTest {
protected:
    ReportSelectionPage* open(const QByteArray& rows) {
        return openPath(file(QStringLiteral("job.csv"), kHeader + rows));
    }
    // gtest's ASSERT macros need a function that returns void, so a wrong top page is recorded
    // with EXPECT_NE and null goes back to the caller.
    ReportSelectionPage* openPath(const QString& path) {
        navigator()->pushNamed(QStringLiteral("/report_selection"),
                               QVariantMap{{QStringLiteral("csvPath"), path}});
        auto* page = topAs<ReportSelectionPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Keeps the event loop running while it waits, so that the outcome of the read can reach the
    // page. A CSV that cannot be read ends the loading too: true does not mean that there are
    // records.
    bool waitLoaded(ReportSelectionPage* page) {
        return QTest::qWaitFor([page] { return !page->isLoading(); }, 5000);
    }
    // The stored name starts the job folder's name: "Depot" with a test of 5 March 2024 gives
    // "Depot - 2024-03-05". It has to be set before Save ALL is pressed.
    void setSiteName(const QString& name) {
        platform::KeyValueStore::shared()->set(QStringLiteral("site_last_name"), name);
    }
};

// Each case pairs a CSV with the exact buttons it must yield. The rows of a CSV count together:
// one suitable row is enough for its report to be offered.
TEST_F(ReportSelectionPageTest, SelectionRulesDecideTheButtonsShown) {
    const QStringList always{"Appliance Register", "Totals Report"};
    struct Case {
        const char* name;
        QByteArray rows;
        QStringList buttons;
    };
    // In the last case three rows earn all six buttons: the failed microwave reading 0.4 brings
    // both the Fails Report and the Microwave Leakage Report, the board's 30 brings the RCD
    // Report, and the exit sign with "Mains test" brings the light report.
    const Case cases[] = {
        {"no data rows", "", always},
        {"a pass with nothing else", "1,05/03/2024,A,R,Kettle,Pass,,,,\n", always},
        {"'FAIL' fails, 'Failed' does not",
         "1,05/03/2024,A,R,Kettle,FAIL,,,,\n2,05/03/2024,A,R,Lamp,Failed,,,,\n",
         {"Appliance Register", "Fails Report", "Totals Report"}},
        {"RCD readings of '-' and 'N/A' are no RCD test",
         "1,,A,R,Board,Pass,-,,,\n2,,A,R,Board,Pass,N/A,,,\n", always},
        {"an RCD trip time",
         "1,,A,R,Board,Pass,25,,,\n",
         {"Appliance Register", "RCD Report", "Totals Report"}},
        {"an emergency light",
         "1,,A,R,Exit Sign,Pass,,,Emergency Test OK,\n",
         {"Appliance Register", "Emergency / Exit Light Report", "Totals Report"}},
        {"a microwave with a reading, with a unit, of zero",
         "1,,A,R,Microwave,Pass,,0.4,,\n2,,A,R,Microwave,Pass,,0.4 mW,,\n"
         "3,,A,R,Microwave,Pass,,0,,\n",
         {"Appliance Register", "Microwave Leakage Report", "Totals Report"}},
        {"a microwave reading of '<0.1'", "1,,A,R,Microwave,Pass,,<0.1,,\n", always},
        {"every report, in button order",
         "1,,A,R,Microwave,Fail,,0.4,,\n2,,A,R,Board,Pass,30,,,\n"
         "3,,A,R,Exit Sign,Pass,,,Mains test,\n",
         {"Appliance Register", "Fails Report", "RCD Report", "Emergency / Exit Light Report",
          "Microwave Leakage Report", "Totals Report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSelectionPage* page = open(c.rows);
        ASSERT_TRUE(waitLoaded(page));
        // Comparing whole lists checks the order as well, and that no further report is offered.
        EXPECT_EQ(page->offeredLabels(), c.buttons);
        // The labels are what the page says it offers; this makes sure that a button can be found
        // for each.
        for (const QString& label : c.buttons)
            EXPECT_NE(button(label), nullptr) << label.toStdString();
        // The next case starts from the home screen again, not on top of this case's page.
        navigator()->goHome();
    }
}

// Uses a header of its own with seven columns, the re-test date last. The readings' columns are
// absent altogether, which must not keep the screen from loading.
TEST_F(ReportSelectionPageTest, RetestDueIsOfferedLastWhenAReTestDateCanBeRead) {
    const QByteArray header = "Test ID,Date,Building,Room,Appliance,Result,Retest Date\n";
    const QStringList always{"Appliance Register", "Totals Report"};
    const QStringList withDue{"Appliance Register", "Totals Report", "Retest Due Report"};
    struct Case {
        const char* name;
        QByteArray rows;
        QStringList buttons;
    };
    // A single readable date is enough: "soon" is passed over while "2025-03-05 10:00" counts in
    // spite of its time of day. With a fail as well, the Retest Due Report still comes after the
    // Totals Report.
    const Case cases[] = {
        {"empty and unreadable re-test dates",
         "1,05/03/2024,A,R,Kettle,Pass,\n2,,A,R,Lamp,Pass,N/A\n", always},
        {"one readable among unreadable",
         "1,05/03/2024,A,R,Kettle,Pass,soon\n2,,A,R,Lamp,Pass,2025-03-05 10:00\n", withDue},
        {"a re-test date of two-digit year, with a fail",
         "1,05/03/2024,A,R,Kettle,Fail,05/03/25\n",
         {"Appliance Register", "Fails Report", "Totals Report", "Retest Due Report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSelectionPage* page = openPath(file(QStringLiteral("due.csv"), header + c.rows));
        ASSERT_TRUE(waitLoaded(page));
        EXPECT_EQ(page->offeredLabels(), c.buttons);
        navigator()->goHome();
    }

    // Its button writes the report into the documents folder and previews it.
    ReportSelectionPage* page = openPath(
        file(QStringLiteral("due.csv"), header + "1,05/03/2024,A,R,Kettle,Pass,05/03/2025\n"));
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Retest Due Report"));
    ASSERT_TRUE(waitForTop(QStringLiteral("PdfViewerPage"), 10000));
    auto* viewer = topAs<PdfViewerPage>();
    // Both sides go through absolutePath(), so two spellings of the same folder do not make the
    // test fail.
    EXPECT_EQ(QFileInfo(viewer->path()).absolutePath(), QDir(docs()).absolutePath());
    EXPECT_TRUE(QFileInfo(viewer->path()).fileName().startsWith("RetestDue_"))
        << viewer->path().toStdString();
    EXPECT_EQ(viewer->failure(), QString());
}

TEST_F(ReportSelectionPageTest, AReportIsWrittenInTheBackgroundAndOpensInThePreview) {
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,FAIL,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Fails Report"));
    // Checked straight after the click, before the wait below: the page must mark the report as
    // under way at once, not when the background work gets going.
    EXPECT_TRUE(page->isGenerating(ReportKind::Fails));
    ASSERT_TRUE(waitForTop(QStringLiteral("PdfViewerPage"), 10000));
    auto* viewer = topAs<PdfViewerPage>();
    EXPECT_TRUE(viewer->path().startsWith(docs())) << viewer->path().toStdString();
    EXPECT_TRUE(QFileInfo(viewer->path()).size() > 0);
    EXPECT_EQ(viewer->failure(), QString());
    // The page lives on beneath the preview, so it can still be asked; its mark must be gone, or
    // the report would seem to be in progress for ever.
    EXPECT_FALSE(page->isGenerating(ReportKind::Fails));
    click(QStringLiteral("Back"));
    // Compares pointers: Back has to uncover the same page, not build a new one.
    EXPECT_EQ(navigator()->top(), page);
}

TEST_F(ReportSelectionPageTest, AReportFinishedAfterLeavingOpensNothing) {
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Appliance Register"));
    // Leaves while the report is still being made in the background.
    navigator()->pop();
    // There is no event to wait for when nothing should happen, so a late result gets a second and
    // a half to open a preview. A depth of 1 then means that the home screen stands alone.
    QTest::qWait(1500);
    EXPECT_EQ(navigator()->depth(), 1);
}

TEST_F(ReportSelectionPageTest, SaveAllWritesTheJobFolderAndGoesHome) {
    // A slash cannot be part of a folder name, so "Block A/B" has to come out as "Block A-B" in
    // the folder and in the file names.
    setSiteName(QStringLiteral("Block A/B"));
    QString csv = file(QStringLiteral("job.csv"),
                       kHeader +
                           "1,05/03/2024,A,R,Kettle,Fail,,,,\n2,2024-04-01,A,R,Board,Pass,25,,,\n"
                           "3,2024-04-01,A,R,Microwave,Pass,,0.4,,0.1\n");
    // Puts another page beneath the one under test, which makes the stack three deep. Going home
    // must therefore clear both; closing just the top page would leave Site Details showing.
    navigator()->pushNamed(QStringLiteral("/site_details"), QStringList{csv});
    ReportSelectionPage* page = openPath(csv);
    ASSERT_TRUE(waitLoaded(page));
    const QString folder = tempPath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The answer is queued first because the dialog is asked for during the click, as the check of
    // its title right after the click shows.
    _dialogs->folderAnswers.push_back(folder);
    click(QStringLiteral("Save ALL Reports"));
    EXPECT_EQ(_dialogs->folderTitles, QStringList{"Choose folder to save all reports"});
    EXPECT_TRUE(page->isSavingAll());
    ASSERT_TRUE(waitForTop(QStringLiteral("HomePage"), 20000));
    EXPECT_EQ(navigator()->depth(), 1);
    // The rows hold 5 March and 1 April 2024, written in two notations; the folder and the files
    // carry the later date.
    const QString job = folder + QStringLiteral("/Block A-B - 2024-04-01");
    // The microwave has an earth bond reading, so Save ALL leaves its report out.
    EXPECT_EQ(
        QDir(job).entryList(QDir::Files, QDir::Name),
        QStringList({"Block A-B - Appliance_Register_2024-04-01.pdf",
                     "Block A-B - Data_2024-04-01.csv", "Block A-B - Fails_Report_2024-04-01.pdf",
                     "Block A-B - RCD_Report_2024-04-01.pdf",
                     "Block A-B - Totals_Report_2024-04-01.pdf"}));
    // The data file is the CSV byte for byte, not a new one written from the records.
    EXPECT_EQ(testing::readFile(job + QStringLiteral("/Block A-B - Data_2024-04-01.csv")),
              testing::readFile(csv));
    EXPECT_EQ(message(), QStringLiteral("All reports saved in ") + job);
}

// Saves the same site and date twice, so both saves meet in the folder "Depot - 2024-04-01" and
// the second finds what the first one left.
TEST_F(ReportSelectionPageTest, AReportLeftFromAnEarlierSaveIsNamedWithTheSavedMessage) {
    setSiteName(QStringLiteral("Depot"));
    const QString folder = tempPath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString job = folder + QStringLiteral("/Depot - 2024-04-01");
    const QString fails = job + QStringLiteral("/Depot - Fails_Report_2024-04-01.pdf");
    // The kettle failed at the first save; corrected to a pass, the second has no fails.
    for (const char* result : {"Fail", "Pass"}) {
        // Just the result differs between the rounds. The date has to stay the same, or the second
        // save would go to a folder of its own and meet no earlier report.
        ReportSelectionPage* page =
            open(QByteArray("1,2024-04-01,A,R,Kettle,") + result + ",,,,\n");
        ASSERT_TRUE(waitLoaded(page));
        _dialogs->folderAnswers.push_back(folder);
        click(QStringLiteral("Save ALL Reports"));
        ASSERT_TRUE(waitForTop(QStringLiteral("HomePage"), 20000));
    }
    // The second save writes no Fails Report, and it must neither delete the old one nor pass over
    // it in silence: the message gives its full path on a second line.
    EXPECT_TRUE(QFileInfo::exists(fails)) << "the earlier report is the user's to remove";
    EXPECT_EQ(message(), QStringLiteral("All reports saved in ") + job + QLatin1Char('\n') + fails +
                             QStringLiteral(": was left from an earlier save; it is not from "
                                            "this data"));
}

TEST_F(ReportSelectionPageTest, TheSavedMessageOpensTheFolderAndStaysUntilTheUserGoesOn) {
    setSiteName(QStringLiteral("Depot"));
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    const QString folder = tempPath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    _dialogs->folderAnswers.push_back(folder);
    click(QStringLiteral("Save ALL Reports"));
    ASSERT_TRUE(waitForTop(QStringLiteral("HomePage"), 20000));
    const QString job = folder + QStringLiteral("/Depot - 2024-03-05");
    MessageBar* bar = navigator()->messageBar();
    // From here on the local name hides the fixture's open().
    QPushButton* open = bar->actionButton();
    ASSERT_TRUE(open->isVisible());
    EXPECT_EQ(open->accessibleName(), QStringLiteral("Open folder"));
    // Longer than any message is shown on a timer.
    QTest::qWait(10500);
    EXPECT_EQ(message(), QStringLiteral("All reports saved in ") + job);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(_openedFolders, QStringList({job}));
    // Opening the folder does not use the message up; it goes when the user moves on to the next
    // screen, as the last two lines check.
    EXPECT_EQ(message(), QStringLiteral("All reports saved in ") + job);
    click(QStringLiteral("Create New Report"));
    EXPECT_EQ(message(), QString());
}

TEST_F(ReportSelectionPageTest, TheFolderDialogOpensWhereTheLastJobWasSaved) {
    setSiteName(QStringLiteral("Depot"));
    const QString folder = tempPath(QStringLiteral("jobs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One answer for two presses of Save ALL: the second finds the queue empty, which counts as
    // cancelling the dialog.
    _dialogs->folderAnswers.push_back(folder);
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Save ALL Reports"));
    ASSERT_TRUE(waitForTop(QStringLiteral("HomePage"), 20000));
    // The folder must be remembered across a restart of the store, not merely by the page or the
    // window.
    restartStore();
    page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Save ALL Reports"));  // cancelled
    // The first dialog has no folder to start in. The second starts in the folder the user chose,
    // not in the job folder made inside it.
    EXPECT_EQ(_dialogs->folderStarts, QStringList({QString(), folder}));
}

TEST_F(ReportSelectionPageTest, CancellingTheFolderDialogChangesNothing) {
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Save ALL Reports"));
    // Gives a save begun by mistake the time to show itself. The single title recorded below
    // proves that the dialog was really asked for.
    QTest::qWait(100);
    EXPECT_FALSE(page->isSavingAll());
    EXPECT_EQ(navigator()->top(), page);
    EXPECT_EQ(_dialogs->folderTitles.size(), 1);
}

TEST_F(ReportSelectionPageTest, AFolderThatCannotBeWrittenIsReportedAndTheScreenStays) {
    setSiteName(QStringLiteral("Depot"));
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    ASSERT_TRUE(waitLoaded(page));
    // An ordinary file where a folder is expected: no job folder can be made inside it, whatever
    // rights the user running the test has.
    const QString notAFolder = file(QStringLiteral("plain.txt"), "x");
    _dialogs->folderAnswers.push_back(notAFolder);
    click(QStringLiteral("Save ALL Reports"));
    // The page stays where it is on failure, so the message is the sign that the save has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }, 10000));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Could not save all reports.")))
        << message().toStdString();
    EXPECT_TRUE(message().contains(notAFolder)) << message().toStdString();
    EXPECT_EQ(navigator()->top(), page);
    EXPECT_FALSE(page->isSavingAll());
    EXPECT_NE(button(QStringLiteral("Appliance Register")), nullptr);
}

TEST_F(ReportSelectionPageTest, ACsvThatCannotBeReadIsReportedAndSaveAllStaysUsable) {
    // The length is given because the text holds a zero byte, at which a QByteArray made from a
    // plain C string would end. The seven bytes are "Tag", a line feed, "1", the zero and a line
    // feed.
    const QString bad = file(QStringLiteral("bad.csv"), QByteArray("Tag\n1\0\n", 7));
    ReportSelectionPage* page = openPath(bad);
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Could not read the CSV file.")))
        << message().toStdString();
    EXPECT_TRUE(message().contains(bad)) << message().toStdString();
    // Without records not even the Register and the Totals are offered, though a readable CSV
    // without data rows still gets both.
    EXPECT_EQ(page->offeredLabels(), QStringList());
    EXPECT_TRUE(button(QStringLiteral("Save ALL Reports"))->isEnabled());
    EXPECT_NE(named(QStringLiteral("Back")), nullptr);

    // Read first, then ask: Save ALL says why at once and asks for no folder.
    click(QStringLiteral("Save ALL Reports"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return message().startsWith(QStringLiteral("Could not save all reports.")); }));
    EXPECT_TRUE(message().contains(bad)) << message().toStdString();
    EXPECT_TRUE(_dialogs->folderTitles.isEmpty());
    EXPECT_FALSE(page->isSavingAll());
}

TEST_F(ReportSelectionPageTest, SaveAllPressedWhileReadingAsksForTheFolderOnceRead) {
    setSiteName(QStringLiteral("Depot"));
    const QString folder = tempPath(QStringLiteral("jobs"));
    QDir().mkpath(folder);
    _dialogs->folderAnswers.push_back(folder);
    ReportSelectionPage* page = open("1,05/03/2024,A,R,Kettle,Pass,,,,\n");
    // Pressed at once, while the records are still being read.
    page->saveAllReports();
    // The title is recorded when the dialog is asked for, so the check of isLoading() that follows
    // sees the page at about that moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return _dialogs->folderTitles.size() == 1; }, 5000));
    EXPECT_FALSE(page->isLoading()) << "the folder is asked for after the CSV was read";
    ASSERT_TRUE(waitForTop(QStringLiteral("HomePage")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Depot - 2024-03-05")));
}

// The report buttons stay pressable while Save ALL runs. A save that ends while the preview
// opened meanwhile is shown is told on the preview, its "Open folder" working, and again on
// Select Report when the user goes back, which stays for the next report to be chosen.
TEST_F(ReportSelectionPageTest, ASaveAllThatEndsUnderAPreviewIsToldThereAndOnComingBack) {
    // Both endings take the same path through the test; `fails` decides whether the held Register
    // throws once it is let go.
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case& c : {Case{"saved", false}, Case{"failed", true}}) {
        SCOPED_TRACE(c.name);
        setSiteName(QStringLiteral("S"));
        // The Save ALL's Register waits for the test's word (the preview's does not).
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Works on a copy of the generators, in which just the Register is replaced.
        ReportGenerators gated = reportGenerators();
        // `real` copies the generator before the assignment replaces it, so the wrapper does not
        // call itself. The flag is atomic because the test sets it while a background thread reads
        // it, and shared so that it lasts as long as a generator still holding it.
        gated[ReportKind::Register] =
            [release, fails = c.fails, real = gated[ReportKind::Register]](
                QList<Appliance>& records, const SiteDetails& site, const ReportContext& context) {
                if (context.keepPages) return real(records, site, context);
                while (!*release) QThread::msleep(5);
                if (fails)
                    throw Error(QStringLiteral("/disk/Register.pdf"), QStringLiteral("full"));
                return real(records, site, context);
            };
        const QString csv = file(QStringLiteral("job_corrected.csv"),
                                 kHeader + "1,05/03/2024,A,R,Kettle,Fail,,,,\n");
        // Built directly instead of by its route, since the generators have to be handed to the
        // constructor.
        auto* page = new ReportSelectionPage(job::Job::fromCorrected(csv), gated);
        navigator()->push(page);
        ASSERT_TRUE(waitLoaded(page));
        // A folder for each case, "out saved" and "out failed", so that the second meets nothing
        // left by the first.
        const QString out = tempPath(QStringLiteral("out %1").arg(c.name));
        ASSERT_TRUE(QDir().mkpath(out));
        _dialogs->folderAnswers.push_back(out);
        click(QStringLiteral("Save ALL Reports"));
        ASSERT_TRUE(page->isSavingAll());
        click(QStringLiteral("Fails Report"));
        // The preview has to open while the Register is still held, which shows that a report does
        // not have to wait for Save ALL to end.
        ASSERT_TRUE(waitForTop(QStringLiteral("PdfViewerPage"), 10000));
        *release = true;
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isSavingAll(); }, 20000));

        // The error was thrown with "/disk/Register.pdf" and "full"; the message puts the report's
        // label between the two, so the user learns which report failed.
        const QString told = c.fails ? QStringLiteral(
                                           "Could not save all reports. "
                                           "/disk/Register.pdf: Appliance Register: full")
                                     : QStringLiteral("All reports saved in ") + out +
                                           QStringLiteral("/S - 2024-03-05");
        ASSERT_TRUE(QTest::qWaitFor([&] { return message() == told; }, 2000))
            << message().toStdString();
        EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("PdfViewerPage"));
        QPushButton* open = navigator()->messageBar()->actionButton();
        EXPECT_EQ(open->isVisible(), !c.fails);
        if (!c.fails) {
            QTest::mouseClick(open, Qt::LeftButton);
            // value(0) gives an empty string for an empty list, so a click that opened nothing
            // fails the comparison instead of stopping the program.
            EXPECT_EQ(_openedFolders.value(0), out + QStringLiteral("/S - 2024-03-05"));
        }

        click(QStringLiteral("Back"));
        ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return message() == told; }, 2000))
            << message().toStdString();
        EXPECT_EQ(navigator()->top(), page);
        // The message told again is complete: the button is back with it after a success and
        // absent after a failure.
        EXPECT_EQ(navigator()->messageBar()->actionButton()->isVisible(), !c.fails);
        // Told once: the next preview and the way back say nothing of it again.
        click(QStringLiteral("Fails Report"));
        ASSERT_TRUE(waitForTop(QStringLiteral("PdfViewerPage"), 10000));
        click(QStringLiteral("Back"));
        ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
        // A message repeated by mistake could come a moment late, so it gets a short time to
        // appear.
        QTest::qWait(50);
        EXPECT_EQ(message(), QString());
        navigator()->goHome();
        _openedFolders.clear();
    }
}

// Tests that break off a Save ALL share this start and this check of what is left. They set the
// site name "S" themselves, which jobFolder() relies on.
class StoppingSaveAllTest : public ReportSelectionPageTest {
protected:
    // A Save ALL under way on a screen of its own, writing into `out()`.
    ReportSelectionPage* startSaveAll() {
        // The failed kettle earns the Fails Report beside the Register and the Totals, so there is
        // enough to write for the two files waited for below.
        const QString csv = file(QStringLiteral("job_corrected.csv"),
                                 kHeader + "1,05/03/2024,A,R,Kettle,Fail,,,,\n");
        auto* page = new ReportSelectionPage(job::Job::fromCorrected(csv), _reports.generators());
        navigator()->push(page);
        EXPECT_TRUE(waitLoaded(page));
        QDir().mkpath(out());
        _dialogs->folderAnswers.push_back(out());
        click(QStringLiteral("Save ALL Reports"));
        EXPECT_TRUE(page->isSavingAll());
        // Stopping has to find files already made, or their removal would go unchecked.
        EXPECT_TRUE(QTest::qWaitFor([this] { return _reports.written().size() >= 2; }, 5000))
            << message().toStdString();
        return page;
    }
    QString out() const { return tempPath(QStringLiteral("out")); }
    QString jobFolder() const { return out() + QStringLiteral("/S - 2024-03-05"); }
    // True once no work of the window is left running.
    static bool workEnded() { return QThreadPool::globalInstance()->waitForDone(10000); }
    // Nothing the stopped Save ALL made is left: no job folder, no report files.
    void expectNothingLeft() {
        // Looks at the disk and at the recorded paths alone, so it also works once the window is
        // gone.
        EXPECT_FALSE(QFileInfo::exists(jobFolder()));
        for (const QString& file : _reports.written()) {
            EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
        }
    }

    // Gives the page its generators and lists the files they wrote, which lets the check follow
    // each file by its own path.
    testing::StoppingReports _reports;
};

TEST_F(StoppingSaveAllTest, BackAsksAndStopsOnlyWhenTold) {
    setSiteName(QStringLiteral("S"));
    ReportSelectionPage* page = startSaveAll();
    QString asked;
    // The answer must be arranged before the click, because the question comes up during it.
    // `asked` receives the question's text and is cleared between the rounds to prove that it was
    // asked again.
    answerNextQuestion(QStringLiteral("Keep saving"), &asked);
    click(QStringLiteral("Back"));
    EXPECT_EQ(asked, QStringLiteral("Stop saving?"));
    ASSERT_EQ(navigator()->top(), page);
    EXPECT_TRUE(page->isSavingAll());

    asked.clear();
    answerNextQuestion(QStringLiteral("Stop saving"), &asked);
    click(QStringLiteral("Back"));
    EXPECT_EQ(asked, QStringLiteral("Stop saving?"));
    // Compares the address and nothing more, as the page may no longer exist.
    EXPECT_NE(navigator()->top(), page);
    // Work told to stop may still be clearing up, so the disk is looked at after the thread pool
    // has run empty.
    ASSERT_TRUE(workEnded());
    expectNothingLeft();
}

TEST_F(StoppingSaveAllTest, QuittingOrClosingStopsTheWork) {
    setSiteName(QStringLiteral("S"));
    // The program about to quit: its work is told to stop, and the screen says nothing of it.
    ReportSelectionPage* page = startSaveAll();
    cancelAllBackgroundWork();
    ASSERT_TRUE(workEnded());
    // waitForDone() blocks this thread without running its event loop, so the page may learn of
    // the end only during this wait.
    EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isSavingAll(); }, 5000));
    EXPECT_EQ(message(), QString());
    expectNothingLeft();

    // The window closed: its screens go, and their work with them.
    startSaveAll();
    // Destroys the window with the pages in it. From here the test may use neither navigator() nor
    // a page.
    _navigator.reset();
    ASSERT_TRUE(workEnded());
    expectNothingLeft();
}

}  // namespace
}  // namespace qr
