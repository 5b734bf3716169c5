// Quitting in the middle of Save ALL or of a report, as a user does (Ctrl+Q, or the window's
// close button), in a process of its own running the window's event loop: the program asks
// nothing, ends within a second, and leaves no file half-written and no working file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

#include "test_support.h"

namespace qr {
namespace {

class QuitDuringWorkTest : public testing::IsolatedTest,
                           public ::testing::WithParamInterface<const char*> {
protected:
    // An export large enough that its reports take a good while to write.
    static QString bigExport(const QString& path) {
        QByteArray text =
            "Test ID,Tag ID,Date,Site,Building,Room,Appliance,Brand,Result,RCD,Tester Name\n";
        text.reserve(100000 * 90);
        for (int i = 1; i <= 100000; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += n + ",T" + n + ",05/03/2024,Depot,Block " + QByteArray::number(i % 40) +
                    ",Room " + QByteArray::number(i % 60) + ",Kettle " +
                    QByteArray::number(i % 50) + ",Breville," + (i % 10 ? "Pass" : "Fail") + "," +
                    (i % 5 ? "" : "25") + ",Tester " + QByteArray::number(i % 7) + "\n";
        }
        testing::writeFile(path, text);
        return path;
    }
    // Every file under `folder`, relative to it.
    static QStringList filesUnder(const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

TEST_P(QuitDuringWorkTest, TheProgramEndsWithinASecondAndLeavesOnlyWholeFiles) {
    const QString csv = bigExport(tempPath(QStringLiteral("big_corrected.csv")));
    const QString documents = tempPath(QStringLiteral("Documents"));
    const QString out = tempPath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(out));

    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(QR_WORK_THEN_QUIT),
                  {QString::fromLatin1(GetParam()), csv, documents, out});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The program prints "quitting" the moment it quits, with the work under way.
    QByteArray said;
    while (!said.contains("quitting\n") && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        said += program.readAllStandardOutput();
    }
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    const bool ended = program.waitForFinished(1000);
    const qint64 took = sinceQuit.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(said.contains("quitting")) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(ended) << "still running a second after the quit";
    EXPECT_LE(took, 1000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    // Stopped work takes away what it made: no job folder, no report, no temporary file (the
    // program said the work was still running when it quit: a finished job would be a job
    // that was not stopped).
    EXPECT_EQ(filesUnder(out), QStringList());
    EXPECT_EQ(filesUnder(documents), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfQuitting, QuitDuringWorkTest,
                         ::testing::Values("ctrl-q", "close", "report"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "ctrl-q" ? "CtrlQDuringSaveAll"
                                    : std::string(info.param) == "close"
                                        ? "CloseDuringSaveAll"
                                        : "CtrlQWhileAReportIsWritten";
                         });

}  // namespace
}  // namespace qr
