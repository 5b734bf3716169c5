// Bad input and faults through the batch command: each case ends with one clear line naming
// the file and the problem, no crash, and every file written before left as it was.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "test_support.h"

namespace qr {
namespace {

// Encodes a single-coloured, partly transparent image in memory, so a test can store the PNG
// whole, cut it short, or pass it off as a CSV.
QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(247, 49, 4, 200));
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which therefore has to outlive it; the array holds
    // the finished file once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG puts after each chunk: the register starts as all ones, takes the bits
// lowest first and is inverted at the end. PNG counts the chunk's type and data but not its
// length, so callers pass the two joined.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // char may be signed. Without the cast a byte such as 0x89 would be widened with ones and
        // disturb the upper 24 bits of the register.
        crc ^= static_cast<quint8>(ch);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is applied only when a 1 is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The start of a PNG that claims 30,000 × 30,000 pixels: a valid signature and header chunk,
// then a short image-data chunk. Decoding it would take 3.6 GB.
QByteArray hugePngHeader() {
    // PNG stores its numbers highest byte first: 30000 is 0x7530 and becomes the bytes 00 00 75
    // 30.
    auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The lengths are given explicitly here and below because the data holds NUL bytes, at which a
    // QByteArray built from a plain literal would end.
    QByteArray ihdr =
        QByteArray("IHDR") + be32(30000) + be32(30000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length field counts the data alone, 4 + 4 + 5 = 13, while `ihdr` also carries the four
    // type letters that the checksum has to cover.
    png += be32(13) + ihdr + be32(crc32(ihdr));
    QByteArray idat = QByteArray("IDAT") + QByteArray("\x78\x9c\x01\x00\x00\xff\xff", 7);
    png += be32(7) + idat + be32(crc32(idat));
    return png;
}

// Runs the batch program as a process of its own, so that a crash shows up as an exit status and
// does not take the test program down with it.
class BadInputTest : public testing::IsolatedTest {
protected:
    struct Outcome {
        int exitCode = -1;
        QString err;
    };
    // Blocks until the program ends and returns its exit code and error output. With an empty
    // `configHome` the child simply inherits the environment of the test.
    Outcome batch(const QStringList& args, const QString& configHome = QString()) {
        QProcess process;
        if (!configHome.isEmpty()) {
            // setProcessEnvironment replaces the whole environment, so the new one starts as a
            // copy of the current one; otherwise PATH and the rest would be lost.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", configHome);
            process.setProcessEnvironment(env);
        }
        process.start(QStringLiteral(QR_BATCH_EXE), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        // An exit code means something only after a normal exit, so a crash is checked for on its
        // own, with the arguments in the message.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
            << "crashed: " << args.join(' ').toStdString();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }
    QString file(const QString& name, const QByteArray& bytes) {
        QString path = tempPath(name);
        testing::writeFile(path, bytes);
        return path;
    }
    // An output folder holding a file from an earlier run, which must survive every failure.
    QString outWithEarlierFile() {
        // The path is spelled out again in expectEarlierFileUnchanged, so the two have to change
        // together. It has the shape of a real job folder: name and date, then the data copy.
        QString out = tempPath("out");
        QDir().mkpath(out + "/Earlier - 2020-01-01");
        testing::writeFile(out + "/Earlier - 2020-01-01/Earlier - Data_2020-01-01.csv", kEarlier);
        return out;
    }
    void expectEarlierFileUnchanged(const QString& out) {
        EXPECT_EQ(testing::readFile(out + "/Earlier - 2020-01-01/Earlier - Data_2020-01-01.csv"),
                  kEarlier);
    }
    const QByteArray kEarlier = "Test ID\n1\n";
    const QString kSample = QStringLiteral(QR_SAMPLE_CSV);
};

TEST_F(BadInputTest, EachCaseNamesTheFileAndTheProblem) {
    // 0xE9 followed by a comma breaks UTF-8, and the control byte 0x01 rules out the fallback to
    // Windows-1252, so both readings fail and the message names 0x01.
    const QString notText = file("controls.csv", "Site,Room\nCaf\xE9,\x01Hall\n");
    // A PNG holds NUL bytes, for one in the upper bytes of its chunk lengths, and that is what
    // gives it away behind the .csv name.
    const QString binary = file("photo.csv", pngOf(8, 8));
    const QString empty = file("empty.csv", "");
    const QString headerOnly = file("header.csv", "Test ID,Building,Room\n");
    const QString oneLine = file("one-line.csv", QByteArray(50 * 1024 * 1024, 'x'));
    const QString notImage = file("logo.png", "this is not an image");
    // The signature and header chunk take 8 + 25 = 33 bytes, so the 60 bytes kept start as a
    // proper PNG and break off before its end.
    const QString truncated = file("truncated.png", pngOf(64, 64).left(60));
    const QString huge = file("huge.png", hugePngHeader());
    // A regular file used as the parent of the output folder makes creating that folder fail even
    // for root, which missing write permission would not.
    const QString blocker = file("blocker", "a file where a folder should be");
    struct Case {
        const char* name;
        QStringList args;
        QString file;     // the file the error line must name
        QString problem;  // and what it must say of it
    };
    // The cases share this folder, so a failed run that damages the earlier file is caught right
    // after the case that did it.
    const QString out = outWithEarlierFile();
    const Case cases[] = {
        {"CSV neither UTF-8 nor Windows-1252",
         {"--out", out, notText},
         notText,
         "line 2 is neither UTF-8 nor Windows-1252 text (it holds the byte 0x01)"},
        {"binary file as CSV", {"--out", out, binary}, binary, "holds a NUL byte"},
        {"empty file alone", {"--out", out, empty}, empty, "holds no header line"},
        {"file gone before the merge",
         {"--out", out, tempPath("gone.csv")},
         tempPath("gone.csv"),
         "does not exist"},
        {"logo not an image",
         {"--out", out, "--logo", notImage, kSample},
         notImage,
         "is not an image that can be read"},
        {"truncated PNG logo",
         {"--out", out, "--logo", truncated, kSample},
         truncated,
         "is not an image that can be read"},
        {"30,000 x 30,000 PNG logo",
         {"--out", out, "--logo", huge, kSample},
         huge,
         "too large (30000 × 30000 pixels)"},
        {"output folder cannot be written",
         {"--out", blocker + "/out", kSample},
         blocker + "/out",
         "could not be created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = batch(c.args);
        EXPECT_EQ(r.exitCode, 1);
        // One line of ours (the PNG decoder library may print its own complaint before it).
        QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        // The lookahead leaves warnings out of the count: "quorvane_batch: warning: ..." is passed
        // over, "quorvane_batch: /path: ..." counts, and there must be exactly one such line.
        EXPECT_EQ(lines.filter(QRegularExpression("^quorvane_batch: (?!warning: )")).size(), 1)
            << r.err.toStdString();
        // Has to stop the test here, since last() may not be called on an empty list.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith("quorvane_batch: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.file)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.problem)) << r.err.toStdString();
        expectEarlierFileUnchanged(out);
    }
}

// The batch command ends as the window does: empty exports are skipped, a job without data
// rows writes the data copy, the Register and the Totals report, dated today, an export
// in Windows-1252 is read as such, and a decimal comma of a comma-separated export, which is
// taken out, is told.
TEST_F(BadInputTest, EmptyAndHeaderOnlyExportsEndAsInTheWindow) {
    const QString empty = file("empty.csv", "");
    const QString headerOnly = file("header.csv", "Test ID,Building,Room\n");
    // Without a line break all 52,428,800 bytes are the header line, so the file counts as having
    // a header and no rows, and the run still succeeds.
    const QString oneLine = file("one-line.csv", QByteArray(50 * 1024 * 1024, 'x'));
    // The lone 0xE9 is not valid UTF-8, but no control byte stands in the way as in the test
    // above, so the fallback to Windows-1252 applies.
    const QString latin1 =
        file("latin1.csv", "Test ID,Date,Site,Room,Result\n1,05/03/2024,Caf\xE9,Hall,Pass\n");
    // The quoted values are one field each. Taking the comma out turns "0,4" into 04, which is 4,
    // and "18,22" into 1822; the warning quotes both readings.
    const QString commas = file("commas.csv",
                                "Test ID,Date,Site,Room,Appliance,Result,Leakage Result "
                                "Read/Limit,RCD Results\n1,05/03/2024,Cafe,Hall,Microwave,Pass,"
                                "\"0,4\",\n2,05/03/2024,Cafe,Hall,Socket RCD,Pass,,\"18,22\"\n");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    struct Case {
        const char* name;
        QStringList exports;
        QString warning;      // what the warning line must say
        QStringList written;  // the files of the job folder
    };
    // The lists are in name order because they are compared with a folder listing sorted by name.
    const QStringList sampleJob{"Sample - Appliance_Register_2021-09-06.pdf",
                                "Sample - Data_2021-09-06.csv",
                                "Sample - Emergency_Exit_Light_Report_2021-09-06.pdf",
                                "Sample - Fails_Report_2021-09-06.pdf",
                                "Sample - Microwave_Leakage_Report_2021-09-06.pdf",
                                "Sample - RCD_Report_2021-09-06.pdf",
                                "Sample - Totals_Report_2021-09-06.pdf"};
    const QStringList emptyJob{"Sample - Appliance_Register_" + today + ".pdf",
                               "Sample - Data_" + today + ".csv",
                               "Sample - Totals_Report_" + today + ".pdf"};
    // 05/03/2024 is read day first, so the file names carry 2024-03-05.
    const QStringList latin1Job{"Sample - Appliance_Register_2024-03-05.pdf",
                                "Sample - Data_2024-03-05.csv",
                                "Sample - Totals_Report_2024-03-05.pdf"};
    // The microwave with a leakage reading and the socket with an RCD result each bring in a
    // report that the Windows-1252 job does not have.
    const QStringList commasJob{
        "Sample - Appliance_Register_2024-03-05.pdf", "Sample - Data_2024-03-05.csv",
        "Sample - Microwave_Leakage_Report_2024-03-05.pdf", "Sample - RCD_Report_2024-03-05.pdf",
        "Sample - Totals_Report_2024-03-05.pdf"};
    const Case cases[] = {
        {"an empty export among others",
         {empty, kSample},
         empty + ": is empty; skipped",
         sampleJob},
        {"header only", {headerOnly}, headerOnly + ": holds no data rows", emptyJob},
        {"50 MB of one line", {oneLine}, oneLine + ": holds no data rows", emptyJob},
        {"Windows-1252 text",
         {latin1},
         latin1 + ": line 2 is not valid UTF-8 text (\"Caf\u00e9\" as Windows-1252 reads it); "
                  "the file was read as Windows-1252",
         latin1Job},
        {"decimal commas in a comma-separated export",
         {commas},
         commas + ": 2 values hold a comma between digits, which was taken out (\"0,4\" read "
                  "as 04 \u2192 4, line 2; \"18,22\" read as 1822, line 3); a decimal comma "
                  "reads as one only in a file separated by semicolons or tabs",
         commasJob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `c` refers into the array, so the difference of the addresses is the index of the case:
        // out-0, out-1 and so on. A folder for each case keeps the count of one job folder below
        // true.
        const QString out = tempPath(QString("out-%1").arg(&c - cases));
        Outcome r = batch(QStringList{"--out", out, "--site-name", "Sample"} + c.exports);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("quorvane_batch: warning: " + c.warning))
            << r.err.toStdString();
        const QStringList folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(folders.size(), 1);
        // The whole listing is compared, so a file too many fails the case as surely as one too
        // few.
        EXPECT_EQ(QDir(out + "/" + folders[0]).entryList(QDir::Files, QDir::Name), c.written);
    }
}

TEST_F(BadInputTest, DamagedSettingsFileIsNamedAndLeftAlone) {
    QString config = tempPath("config");
    QDir().mkpath(config + "/Quorvane");
    const QByteArray damaged("\x89PNG\r\n\x1a\n\x00\x00binary", 16);
    // The program looks for its settings under XDG_CONFIG_HOME, so the path below `config` has to
    // be exactly this one for the damaged file to be met.
    QString ini = file("config/Quorvane/Quorvane Reports.ini", damaged);
    Outcome r = batch({"--out", outWithEarlierFile(), kSample}, config);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(ini) && r.err.contains("damaged")) << r.err.toStdString();
    // The bytes must be the same as before: the run may not replace a damaged file with fresh
    // defaults.
    EXPECT_EQ(testing::readFile(ini), damaged);
}

TEST_F(BadInputTest, SiteNameOfPathCharactersStaysInsideTheFolder) {
    QString out = outWithEarlierFile();
    Outcome r = batch({"--out", out, "--site-name", "../../etc", "--report", "totals", kSample});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // QDir::Hidden is needed because the expected name starts with a dot, and such names count as
    // hidden on Unix. The slashes of "../../etc" become hyphens, which leaves one plain folder
    // name.
    QStringList entries = QDir(out).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(entries.contains("..-..-etc - 2021-09-06")) << entries.join(", ").toStdString();
    expectEarlierFileUnchanged(out);
}

// A folder that fills up while the reports are written: a small memory file system.
TEST_F(BadInputTest, FolderThatFillsUpMidWrite) {
    QString mountPoint = tempPath("small");
    QDir().mkpath(mountPoint);
    // execute() gives the command's exit code, or a negative number when it cannot be run, so
    // anything but 0 skips the test. The 40 KB have room for the earlier file but not for the
    // whole job.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=40k", "tmpfs", mountPoint}) != 0) {
        GTEST_SKIP() << "cannot mount a small file system here (needs root and mount rights)";
    }
    // Unmounts from a destructor, so it also happens when the test returns early, and before the
    // fixture is torn down.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint};
    QDir().mkpath(mountPoint + "/Earlier - 2020-01-01");
    testing::writeFile(mountPoint + "/Earlier - 2020-01-01/Earlier - Data_2020-01-01.csv",
                       kEarlier);

    Outcome r = batch({"--out", mountPoint, kSample});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(mountPoint)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cannot be written")) << r.err.toStdString();
    expectEarlierFileUnchanged(mountPoint);
    // No half-written file is left: every PDF there is complete.
    for (const QString& pdf :
         QDir(mountPoint + "/Riverside Campus - 2021-09-06").entryList({"*.pdf"}, QDir::Files)) {
        // A complete PDF ends with the marker %%EOF; one cut off in the middle of writing lacks
        // it. If the job folder is gone, the listing is empty and there is nothing to check.
        QByteArray bytes = testing::readFile(mountPoint + "/Riverside Campus - 2021-09-06/" + pdf);
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << pdf.toStdString();
    }
}

}  // namespace
}  // namespace qr
