// The batch job run inside the test's own process: it must leave the program's documents
// folder and settings as they were, so that a job can run beside the window or another job.
#include "batch_job.h"

#include <gtest/gtest.h>

#include <QDir>
#include <thread>

#include "../reports/report_fixtures.h"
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

}  // namespace
}  // namespace qr
