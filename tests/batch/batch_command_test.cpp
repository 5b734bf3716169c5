// The batch command end to end, as a separate process.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "test_support.h"

namespace qr {
namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class BatchCommandTest : public testing::IsolatedTest {
protected:
    Outcome run(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(QR_BATCH_EXE), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QString out() { return tempPath("out"); }
};

TEST_F(BatchCommandTest, WritesEveryApplicableReportOfTheSampleJob) {
    Outcome r = run({"--out", out(), "--site-name", "Riverside/Campus", "--company-name", "Acme",
                     QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString job = out() + "/Riverside-Campus - 2021-09-06/";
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
    EXPECT_EQ(QDir(out()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
    // The data copy is the cleaned job: locations in display form, defaults filled.
    QByteArray data = testing::readFile(expected[0]);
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
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(" - Totals_Report_2021-09-06.pdf")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" - Fails_Report_2021-09-06.pdf")) << lines[2].toStdString();
}

TEST_F(BatchCommandTest, RetestDueIsWrittenOnlyWhenAskedFor) {
    Outcome r = run({"--out", out(), "--site-name", "Riverside", "--report", "retest-due",
                     QStringLiteral(QR_SAMPLE_CSV)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString job = out() + "/Riverside - 2021-09-06/";
    const QString report = job + "Riverside - Retest_Due_Report_2021-09-06.pdf";
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{job + "Riverside - Data_2021-09-06.csv", report}));
    QProcess text;
    text.start("pdftotext", {"-layout", report, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(read.contains("Retest Due Report")) << read.left(300).toStdString();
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
    struct Case {
        QStringList args;
        int exitCode;
        QString inError;
    };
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
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.inError))
            << c.args.join(' ').toStdString() << " said: " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("quorvane_batch: ")) << r.err.toStdString();
    }
}

TEST_F(BatchCommandTest, HelpAndVersion) {
    Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--out <DIR>")) << help.out.toStdString();
    Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), "quorvane_batch 4.1.0");
}

}  // namespace
}  // namespace qr
