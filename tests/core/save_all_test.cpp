#include "core/job/save_all.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "core/records/report_csv_adapter.h"
#include "platform/errors.h"
#include "stopping_reports.h"
#include "test_support.h"

namespace qr {
namespace {

// The reports a Save ALL called, in Save ALL order (two are written at a time, so they are
// called in no fixed order).
QList<ReportKind> inOrder(QList<ReportKind> calls) {
    std::sort(calls.begin(), calls.end(), [](ReportKind a, ReportKind b) {
        const QList<ReportKind> order{ReportKind::Register,  ReportKind::Totals,
                                      ReportKind::Fails,     ReportKind::Rcd,
                                      ReportKind::Microwave, ReportKind::Emergency};
        return order.indexOf(a) < order.indexOf(b);
    });
    return calls;
}

// Generators that write a small file naming the report and its record count into the context's
// output folder, so the test sees what each report was given.
ReportGenerators fakeGenerators(QList<ReportKind>* calls) {
    static std::mutex lock;
    ReportGenerators generators;
    for (ReportKind kind :
         {ReportKind::Register, ReportKind::Fails, ReportKind::Rcd, ReportKind::Emergency,
          ReportKind::Microwave, ReportKind::Totals, ReportKind::RetestDue}) {
        generators[kind] = [kind, calls](QList<Appliance>& records, const SiteDetails&,
                                         const ReportContext& context) {
            {
                std::lock_guard<std::mutex> guard(lock);
                calls->append(kind);
            }
            QString path = context.outputFolder + "/" + reportButtonLabel(kind) + ".pdf";
            testing::writeFile(
                path, QString("%1:%2").arg(reportButtonLabel(kind)).arg(records.size()).toUtf8());
            return path;
        };
    }
    return generators;
}

// Every file under `folder`, hidden ones and those in hidden folders too, by its path inside
// it, with its bytes: what a user finds there.
std::map<QString, QString> contentsOf(const QString& folder) {
    std::map<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = QString::fromUtf8(testing::readFile(path));
    }
    return files;
}

// The names of everything in `folder` itself, hidden ones too.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

class SaveAllTest : public testing::IsolatedTest {
protected:
    QString csv(const QByteArray& bytes) {
        QString path = tempPath("job_corrected.csv");
        testing::writeFile(path, bytes);
        return path;
    }
    QString out() {
        QString path = tempPath("out");
        QDir().mkpath(path);
        return path;
    }
    // Where the reports write their own files before Save ALL copies them.
    ReportContext context() {
        ReportContext context;
        context.outputFolder = tempPath("work");
        QDir().mkpath(context.outputFolder);
        return context;
    }
};

TEST(SaveAllNames, SafeSiteNamesAndStamps) {
    struct Case {
        const char* site;
        const char* safe;
    };
    const Case cases[] = {
        {"Block A/B", "Block A-B"},
        {" Site ", "Site"},
        // White space at either end goes before anything is made "-".
        {"Site\t", "Site"},
        {"\r\nSite \n", "Site"},
        {"\tBlock A/B\r", "Block A-B"},
        {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
        {"..", "--"},
        {".", "-"},
        {"x\ny\tz", "x-y-z"},
        {"", ""},
        {"/", "-"},
        {"St. John's", "St. John's"},
        // Names Windows refuses or changes: a trailing dot or space, a device name alone or
        // before a dot, in any letter case; names that only start like one stay.
        {"Sparks Ltd.", "Sparks Ltd"},
        {"Depot . .", "Depot"},
        {". .", "-"},
        {"CON", "CON-"},
        {"con", "con-"},
        {"Nul.txt", "Nul-.txt"},
        {"AUX .site", "AUX- .site"},
        {"PRN", "PRN-"},
        {"COM1", "COM1-"},
        {"lpt9.tar.gz", "lpt9-.tar.gz"},
        {"COM\u00B9", "COM\u00B9-"},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"Console Hall", "Console Hall"},
        {"A\x7F\u0085B", "A--B"},
        // Every character Windows forbids, at once.
        {"<Jöb> \"März\" C:\\x/y|z?*", "-Jöb- -März- C--x-y-z--"},
    };
    for (const Case& c : cases) EXPECT_EQ(safeSiteName(c.site), QString(c.safe)) << c.site;
    // Whatever the site, no name Save ALL builds from it holds what either system refuses.
    static const QRegularExpression refused(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1F]|[. ]$"));
    for (const Case& c : cases) {
        const QString safe = safeSiteName(c.site);
        for (const QString& name :
             {safe, safe + " - 2024-03-05", saveAllFileName(ReportKind::Register, safe, "2024")}) {
            EXPECT_FALSE(refused.match(name).hasMatch()) << name.toStdString();
        }
    }
    EXPECT_EQ(dateStamp(QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(dateStamp(QDate(24, 3, 5)), "24-03-05");
    EXPECT_EQ(saveAllFileName(ReportKind::Microwave, "S", "2024-04-01"),
              "S - Microwave_Leakage_Report_2024-04-01.pdf");
}

TEST_F(SaveAllTest, WritesDataCopyAndApplicableReportsInOrderWithTheirNames) {
    QString path =
        csv("Appliance,Result,RCD Results,Date,Microwave Leakage,Earth Bond Result Read/Limit,"
            "Retest Date\n"
            "Kettle,Pass,,05/03/2024,,,05/03/2025\n"
            "Heater,FAIL,25,2024-04-01,,,01/04/2025\n"
            // Offered by its button, not by Save ALL; so is the Retest Due report.
            "Microwave,Pass,,01/01/2024,0.4,0.1,01/01/2025\n");
    QList<ReportKind> calls;
    QList<std::pair<int, int>> steps;
    SiteDetails site{"Block A/B", "", "", "", ""};
    SaveAllResult result = saveAllReports(path, site, context(), out(), fakeGenerators(&calls),
                                          [&](int k, int n, const QString&) {
                                              steps.append({k, n});
                                          });
    QString job = out() + "/Block A-B - 2024-04-01";
    EXPECT_EQ(result.jobFolder, job);
    EXPECT_EQ(inOrder(calls), (QList<ReportKind>{ReportKind::Register, ReportKind::Totals,
                                                 ReportKind::Fails, ReportKind::Rcd}));
    // Told once per report written, counting up, whichever finished first.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(result.files, (QStringList{job + "/Block A-B - Data_2024-04-01.csv",
                                         job + "/Block A-B - Appliance_Register_2024-04-01.pdf",
                                         job + "/Block A-B - Totals_Report_2024-04-01.pdf",
                                         job + "/Block A-B - Fails_Report_2024-04-01.pdf",
                                         job + "/Block A-B - RCD_Report_2024-04-01.pdf"}));
    EXPECT_EQ(testing::readFile(result.files[0]), testing::readFile(path));
    EXPECT_EQ(testing::readFile(result.files[3]), QByteArray("Fails Report:1"));
    EXPECT_EQ(testing::readFile(result.files[2]), QByteArray("Totals Report:3"));
    // The reports' own files stay where the context said to write them.
    EXPECT_TRUE(QFile::exists(tempPath("work/Fails Report.pdf")));

    // A second run into the same folder replaces the files.
    testing::writeFile(path, "Appliance,Result,Date\nKettle,Fail,2024-04-01\n");
    calls.clear();
    saveAllReports(path, site, context(), out(), fakeGenerators(&calls));
    EXPECT_EQ(testing::readFile(job + "/Block A-B - Fails_Report_2024-04-01.pdf"),
              QByteArray("Fails Report:1"));
    EXPECT_EQ(testing::readFile(job + "/Block A-B - Totals_Report_2024-04-01.pdf"),
              QByteArray("Totals Report:1"));
}

TEST_F(SaveAllTest, FilesLandInSaveAllOrderWhicheverReportIsWrittenFirst) {
    QString path = csv("Appliance,Result,RCD Results,Date\nHeater,FAIL,25,2024-04-01\n");
    QList<ReportKind> calls;
    ReportGenerators generators = fakeGenerators(&calls);
    // The Register takes longest, as it does with real jobs; it may sort the list it is given.
    ReportGenerator slowRegister = generators[ReportKind::Register];
    generators[ReportKind::Register] = [slowRegister](QList<Appliance>& records,
                                                      const SiteDetails& site,
                                                      const ReportContext& context) {
        QThread::msleep(200);
        std::reverse(records.begin(), records.end());
        return slowRegister(records, site, context);
    };
    QStringList written;
    const SaveAllResult result =
        saveAllReports(path, {"S", "", "", "", ""}, context(), out(), generators, {}, {},
                       [&](const QString& file) { written << file; });
    QStringList names;
    for (const QString& file : written) names << QFileInfo(file).fileName();
    EXPECT_EQ(names,
              (QStringList{"S - Data_2024-04-01.csv", "S - Appliance_Register_2024-04-01.pdf",
                           "S - Totals_Report_2024-04-01.pdf", "S - Fails_Report_2024-04-01.pdf",
                           "S - RCD_Report_2024-04-01.pdf"}));
    EXPECT_EQ(result.files, written);
}

TEST_F(SaveAllTest, AFailureBesideTheRegisterPutsNothingIntoTheJobFolder) {
    QString path = csv("Appliance,Result,RCD Results,Date\nHeater,FAIL,25,2024-04-01\n");
    QList<ReportKind> calls;
    ReportGenerators generators = fakeGenerators(&calls);
    generators[ReportKind::Fails] = [](QList<Appliance>&, const SiteDetails&,
                                       const ReportContext&) -> QString {
        throw Error("/docs/FailsReport_1.pdf", "cannot be written (No space left on device)");
    };
    QStringList written;
    try {
        saveAllReports(path, {"S", "", "", "", ""}, context(), out(), generators, {}, {},
                       [&](const QString& file) { written << file; });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  "/docs/FailsReport_1.pdf: Fails Report: cannot be written (No space left on "
                  "device)");
    }
    // The Register and Totals were written, but a job folder without its Fails report would
    // pass for a whole job: the folder this run made goes with them.
    EXPECT_TRUE(calls.contains(ReportKind::Register));
    EXPECT_FALSE(QFileInfo::exists(out() + "/S - 2024-04-01"));
    EXPECT_TRUE(written.isEmpty()) << written.join(", ").toStdString();
    EXPECT_FALSE(calls.contains(ReportKind::Rcd)) << "the lane stops at its failure";
}

// The same job saved again into the same folder, its data changed, and this time one file of
// it cannot be made or put in place: the folder stays as the first save left it, not a mix of
// the two saves, and no working file is left in it.
TEST_F(SaveAllTest, AFailedSaveAllLeavesTheEarlierJobFolderAsItWas) {
    const QByteArray before =
        "Appliance,Building,Result,RCD Results,Date\n"
        "Kettle,Main,FAIL,25,2024-04-01\n";
    const QByteArray after =
        "Appliance,Building,Result,RCD Results,Date\n"
        "Kettle,Main Block,FAIL,25,2024-04-01\n"
        "Lamp,Main Block,Pass,,2024-04-01\n";
    const QString jobFolder = out() + "/S - 2024-04-01";
    auto throwing = [](QList<Appliance>&, const SiteDetails&, const ReportContext&) -> QString {
        throw Error("/disk/report.pdf", "the disk is full");
    };
    struct Case {
        const char* name;
        std::function<void(ReportGenerators&, QString& csvPath)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"the Fails report fails",
         [&](ReportGenerators& g, QString&) { g[ReportKind::Fails] = throwing; },
         "/disk/report.pdf: Fails Report: the disk is full"},
        {"the Register fails",
         [&](ReportGenerators& g, QString&) { g[ReportKind::Register] = throwing; },
         "/disk/report.pdf: Appliance Register: the disk is full"},
        {"the data copy cannot be read",
         [&](ReportGenerators&, QString& csvPath) { csvPath = tempPath("gone.csv"); }, nullptr},
        // Every file is made, but one cannot replace what stands at its name.
        {"the RCD report cannot be put in place",
         [&](ReportGenerators&, QString&) {
             const QString rcd = jobFolder + "/S - RCD_Report_2024-04-01.pdf";
             QFile::remove(rcd);
             QDir().mkpath(rcd + "/inside");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        QList<ReportKind> calls;
        const SiteDetails site{"S", "", "", "", ""};
        saveAllReports(csv(before), site, context(), out(), fakeGenerators(&calls));
        ReportGenerators generators = fakeGenerators(&calls);
        QString csvPath = csv(after);
        c.spoil(generators, csvPath);
        const std::map<QString, QString> earlier = contentsOf(jobFolder);
        const QStringList names = everythingIn(jobFolder);
        ASSERT_TRUE(earlier.count("S - Data_2024-04-01.csv"));
        try {
            // The records as read from the changed data; the data copy is made from the file.
            saveAllReports(parseCsvToAppliances(tempPath("job_corrected.csv")), csvPath, site,
                           context(), out(), generators);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            if (c.message) {
                EXPECT_EQ(e.message(), QString(c.message));
            }
        }
        EXPECT_EQ(contentsOf(jobFolder), earlier);
        EXPECT_EQ(everythingIn(jobFolder), names) << "a working folder was left behind";
    }
}

// A second save whose data has nothing for a report the first one wrote leaves that report
// where it is, as the user's file, but says that it does not belong to the data beside it.
TEST_F(SaveAllTest, AReportLeftFromAnEarlierSaveIsNamed) {
    const QByteArray withFail = "Appliance,Building,Result,Date\nKettle,Main,FAIL,2024-04-01\n";
    const QByteArray allPass = "Appliance,Building,Result,Date\nKettle,Main,Pass,2024-04-01\n";
    const QString jobFolder = out() + "/S - 2024-04-01";
    const QString fails = jobFolder + "/S - Fails_Report_2024-04-01.pdf";
    const QString totals = jobFolder + "/S - Totals_Report_2024-04-01.pdf";
    auto left = [](const QString& file) {
        return file + ": was left from an earlier save; it is not from this data";
    };
    struct Case {
        const char* name;
        QByteArray second;
        QSet<ReportKind> only;
        QStringList warnings;
    };
    const Case cases[] = {
        {"the same data again", withFail, {}, {}},
        {"no fails any more", allPass, {}, {left(fails)}},
        // Not asked for this time: from other data only when the data changed.
        {"only the Register, the same data", withFail, {ReportKind::Register}, {}},
        {"only the Register, other data",
         allPass,
         {ReportKind::Register},
         {left(totals), left(fails)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        QList<ReportKind> calls;
        const SiteDetails site{"S", "", "", "", ""};
        saveAllReports(csv(withFail), site, context(), out(), fakeGenerators(&calls));
        const QByteArray earlierFails = testing::readFile(fails);
        const SaveAllResult result = saveAllReports(csv(c.second), site, context(), out(),
                                                    fakeGenerators(&calls), {}, c.only);
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_EQ(testing::readFile(fails), earlierFails) << "the user's file is kept";
        EXPECT_EQ(testing::readFile(jobFolder + "/S - Data_2024-04-01.csv"), c.second);
    }
}

TEST_F(SaveAllTest, NoRowsGiveRegisterAndTotalsStampedToday) {
    QList<ReportKind> calls;
    SaveAllResult result =
        saveAllReports(csv("Appliance\n"), {}, context(), out(), fakeGenerators(&calls));
    QString today = dateStamp(QDate::currentDate());
    EXPECT_EQ(result.jobFolder, out() + "/ - " + today);
    EXPECT_EQ(inOrder(calls), (QList<ReportKind>{ReportKind::Register, ReportKind::Totals}));
    EXPECT_TRUE(QFile::exists(result.jobFolder + "/ - Data_" + today + ".csv"));
}

TEST_F(SaveAllTest, OnlyTheChosenReports) {
    QList<ReportKind> calls;
    saveAllReports(csv("Result\nFail\n"), {}, context(), out(), fakeGenerators(&calls), {},
                   {ReportKind::Fails, ReportKind::Rcd});
    EXPECT_EQ(calls, QList<ReportKind>{ReportKind::Fails});

    // The Retest Due report, written only when asked for, gets every record.
    calls.clear();
    SaveAllResult result = saveAllReports(csv("Result,Date\nFail,2024-04-01\nPass,2024-04-01\n"),
                                          {"S", "", "", "", ""}, context(), out(),
                                          fakeGenerators(&calls), {}, {ReportKind::RetestDue});
    EXPECT_EQ(calls, QList<ReportKind>{ReportKind::RetestDue});
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_EQ(result.files[1], result.jobFolder + "/S - Retest_Due_Report_2024-04-01.pdf");
    EXPECT_EQ(testing::readFile(result.files[1]), QByteArray("Retest Due Report:2"));
}

TEST_F(SaveAllTest, FailuresNameTheFileAndTheReport) {
    QString path = csv("Result,Date\nFail,2024-04-01\n");
    QList<ReportKind> calls;
    ReportGenerators generators = fakeGenerators(&calls);
    generators[ReportKind::Totals] = [](QList<Appliance>&, const SiteDetails&,
                                        const ReportContext&) -> QString {
        throw Error("/logo.png", "is not an image");
    };
    try {
        saveAllReports(path, {"S", "", "", "", ""}, context(), out(), generators);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The file that failed is named, and the report it failed for.
        EXPECT_EQ(e.file(), "/logo.png");
        EXPECT_EQ(e.problem(), "Totals Report: is not an image");
    }
    EXPECT_FALSE(QFileInfo::exists(out() + "/S - 2024-04-01"));

    // A job folder that cannot be made: a file stands where a parent folder should be.
    testing::writeFile(tempPath("blocked"), "x");
    EXPECT_THROW(saveAllReports(path, {}, context(), tempPath("blocked"), fakeGenerators(&calls)),
                 Error);
}

TEST_F(SaveAllTest, CancelledJobLeavesNothingItMadeAndKeepsWhatWasThere) {
    const QString path = csv("Result,Date\nFail,2024-04-01\n");
    for (bool folderExisted : {false, true}) {
        SCOPED_TRACE(folderExisted ? "job folder there before" : "new job folder");
        const QString folder = out() + (folderExisted ? "/again" : "/new");
        const QString jobFolder = folder + "/S - 2024-04-01";
        const QString dataCopy = jobFolder + "/S - Data_2024-04-01.csv";
        const QString earlier = jobFolder + "/S - Totals_Report_2024-04-01.pdf";
        if (folderExisted) {
            QDir().mkpath(jobFolder);
            testing::writeFile(earlier, "an earlier job's whole file");
        }
        ReportContext running = context();
        testing::StoppingReports reports;
        std::thread canceller([&] {
            // Once the data copy is made and the Totals and Fails reports are written.
            auto dataCopyMade = [&] {
                for (const auto& [file, bytes] : contentsOf(jobFolder)) {
                    if (file.endsWith("/S - Data_2024-04-01.csv")) return true;
                }
                return false;
            };
            while (!dataCopyMade() || reports.written().size() < 2) QThread::msleep(2);
            running.cancel.cancel();
        });
        EXPECT_THROW(
            saveAllReports(path, {"S", "", "", "", ""}, running, folder, reports.generators()),
            Cancelled);
        canceller.join();
        const QStringList files = reports.written();
        ASSERT_GE(files.size(), 2);
        for (const QString& file : files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
        EXPECT_FALSE(QFile::exists(dataCopy));
        if (folderExisted) {
            // Only what the stopped job made goes; the folder and the earlier file stay whole.
            EXPECT_EQ(contentsOf(jobFolder),
                      (std::map<QString, QString>{
                          {QFileInfo(earlier).fileName(), "an earlier job's whole file"}}));
            EXPECT_EQ(everythingIn(jobFolder), QStringList{QFileInfo(earlier).fileName()});
        } else {
            EXPECT_FALSE(QFileInfo::exists(jobFolder));
        }
    }
}

}  // namespace
}  // namespace qr
