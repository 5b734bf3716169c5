// The batch job run inside the test's own process: it must leave the program's documents
// folder and settings as they were, so that a job can run beside the window or another job.
#include "batch_job.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <thread>

#include "../reports/report_fixtures.h"
#include "core/job/job.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

class BatchJobTest : public testing::IsolatedTest {
protected:
    // Runs a Totals-only job of the sample export for `company` into `out`; returns the
    // Totals report's text.
    static QString totalsOfJob(const QString& out, const QString& company) {
        batch::BatchOptions options;
        options.outDir = out;
        options.csvFiles = {QStringLiteral(QR_SAMPLE_CSV)};
        options.companyName = company;
        options.reports = {ReportKind::Totals};
        QStringList written;
        batch::runBatchJob(options, [&](const QString& path) { written << path; });
        if (written.size() != 2) return QStringLiteral("written: ") + written.join(", ");
        return testing::pdfPages(written[1]).join(QLatin1Char('\n'));
    }
};

TEST_F(BatchJobTest, GivenValuesGoOnTopOfTheStoredOnesAndNothingGlobalIsChanged) {
    _store->set("companyName", "Stored Testing Co");
    _store->set("emailAddress", "stored@co.test");
    ASSERT_TRUE(QDir().mkpath(docs()));
    const QString report = totalsOfJob(tempPath("out"), "Given Testing Co");
    EXPECT_TRUE(report.contains("Given Testing Co")) << report.toStdString();
    EXPECT_TRUE(report.contains("stored@co.test")) << report.toStdString();
    EXPECT_FALSE(report.contains("Stored Testing Co"));
    // The documents folder, the shared store and the stored values are as they were, and no
    // working file was left in the documents folder.
    EXPECT_EQ(platform::documentsPath(), docs());
    EXPECT_EQ(platform::KeyValueStore::shared(), _store);
    EXPECT_EQ(_store->get("companyName"), "Stored Testing Co");
    EXPECT_EQ(QDir(docs()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(BatchJobTest, TwoJobsSideBySideEachPrintTheirOwnCompany) {
    QString first, second;
    std::thread a([&] { first = totalsOfJob(tempPath("a"), "First Testing Co"); });
    std::thread b([&] { second = totalsOfJob(tempPath("b"), "Second Testing Co"); });
    a.join();
    b.join();
    EXPECT_TRUE(first.contains("First Testing Co") && !first.contains("Second"))
        << first.toStdString();
    EXPECT_TRUE(second.contains("Second Testing Co") && !second.contains("First"))
        << second.toStdString();
}

// The shipped sample, a UTF-8, comma-separated export, comes through the whole job byte for
// byte as it did before exports were read in other encodings, separators and line breaks:
// the merged file is the export itself, and every file written has the digest recorded from
// the build before that change (the times a PDF names when it was made left out). A change
// meant to alter the reports records the new digests here.
TEST_F(BatchJobTest, TheSampleExportComesThroughTheWholeJobAsBefore) {
    job::Job job({QStringLiteral(QR_SAMPLE_CSV)}, tempPath("work"));
    ASSERT_TRUE(QDir().mkpath(tempPath("work")));
    job.merge();
    EXPECT_EQ(testing::readFile(job.mergedPath()) + "\n",
              testing::readFile(QStringLiteral(QR_SAMPLE_CSV)));

    batch::BatchOptions options;
    options.outDir = tempPath("out");
    options.csvFiles = {QStringLiteral(QR_SAMPLE_CSV)};
    options.siteName = QStringLiteral("Sample");
    options.reports = {ReportKind::Register, ReportKind::Totals,    ReportKind::Fails,
                       ReportKind::Rcd,      ReportKind::Microwave, ReportKind::Emergency,
                       ReportKind::RetestDue};
    QStringList warnings;
    std::map<QString, QByteArray> digests;
    batch::runBatchJob(
        options,
        [&](const QString& path) {
            QString bytes = QString::fromLatin1(testing::readFile(path));
            bytes.replace(QRegularExpression(QStringLiteral("/CreationDate *\\([^)]*\\)")),
                          QStringLiteral("/CreationDate ()"));
            bytes.replace(QRegularExpression(QStringLiteral("/ID *\\[[^\\]]*\\]")),
                          QStringLiteral("/ID []"));
            digests[QFileInfo(path).fileName()] =
                QCryptographicHash::hash(bytes.toLatin1(), QCryptographicHash::Sha256).toHex();
        },
        [&](const QString& warning) { warnings.append(warning); });
    EXPECT_EQ(warnings, QStringList());
    const std::map<QString, QByteArray> before{
        {"Sample - Appliance_Register_2021-09-06.pdf",
         "bc6b1e8b376972566d35f855881c3ed763518dd3f223bcb1085aed27452a38d1"},
        {"Sample - Data_2021-09-06.csv",
         "f53177b0dcc319330b12d751fe18407c9e88002de06ecd0eb88a5e98547e2369"},
        {"Sample - Emergency_Exit_Light_Report_2021-09-06.pdf",
         "ce7db4c269ef0224ec7f162dea193c482400f368ccacc1660ab85c32ff7dec3c"},
        {"Sample - Fails_Report_2021-09-06.pdf",
         "61231a1f665fd7471c22759ee7ecb336cec0b67ea85c1720c1985e79ff10d218"},
        {"Sample - Microwave_Leakage_Report_2021-09-06.pdf",
         "b88adc2596845d309e076e6419cd7779eb62ba7b360cc2ceea53f8bb261bd786"},
        {"Sample - RCD_Report_2021-09-06.pdf",
         "104feeb60d3e0afa5ab34b5e50f593a785916ca975c1c349d266a3807eb363c2"},
        {"Sample - Retest_Due_Report_2021-09-06.pdf",
         "1a69de9c9a6c3280ca5a85588a1780cbeba1c41ac717d11e83c73770ab7d5422"},
        {"Sample - Totals_Report_2021-09-06.pdf",
         "bcd953166029ab7e9ef78485410d1cdd96a6d6d66a733b6efb0781d9c2b442be"},
    };
    EXPECT_EQ(digests, before);
}

// The batch command tells the warnings of Save ALL as it tells the job's others: here a second
// job into the same folder whose data has none of the reports of a selection that the first
// one wrote.
TEST_F(BatchJobTest, ReportsLeftFromAnEarlierSaveAreNamedInWarnings) {
    batch::BatchOptions options;
    options.outDir = tempPath("out");
    options.csvFiles = {QStringLiteral(QR_SAMPLE_CSV)};
    options.siteName = QStringLiteral("Sample");
    batch::runBatchJob(options, {});
    const QString passes = tempPath("passes.csv");
    testing::writeFile(passes, "Appliance,Result,Date\nKettle,Pass,06/09/2021\n");
    options.csvFiles = {passes};
    QStringList warnings;
    batch::runBatchJob(options, {}, [&](const QString& warning) { warnings.append(warning); });
    const QString job = tempPath("out/Sample - 2021-09-06/Sample - ");
    const QString left =
        QStringLiteral(": was left from an earlier save; it is not from this data");
    EXPECT_EQ(warnings, (QStringList{job + "Fails_Report_2021-09-06.pdf" + left,
                                     job + "RCD_Report_2021-09-06.pdf" + left,
                                     job + "Microwave_Leakage_Report_2021-09-06.pdf" + left,
                                     job + "Emergency_Exit_Light_Report_2021-09-06.pdf" + left}));
    EXPECT_TRUE(QFileInfo::exists(job + "Fails_Report_2021-09-06.pdf")) << "the user's file stays";
}

}  // namespace
}  // namespace qr
