// Errors of file and folder work name the system's reason, not only that something failed.
#include <QDir>

#include "core/job/save_all.h"
#include "core/records/report_context.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"
#include "test_support.h"

namespace qr {
namespace {

// Gives each test a way to provoke a real refusal by the system, with no need for special
// permissions.
class SystemReasonTest : public testing::IsolatedTest {
protected:
    // A plain file where a folder is needed: the system refuses with "Not a directory".
    QString blocked() {
        const QString path = tempPath(QStringLiteral("plain"));
        testing::writeFile(path, "x");
        return path;
    }
};

// Runs one table of failing actions through the same check. The whole message is compared, so
// path, description and the system's reason must all be present and in that order.
TEST_F(SystemReasonTest, EveryFailureCarriesTheSystemsReason) {
    struct Case {
        const char* name;
        std::function<void()> action;
        QString expected;  // the whole message
    };
    // The lambdas below capture these locals by reference, which holds because they run before the
    // test returns.
    const QString plain = blocked();
    const QString csv = tempPath(QStringLiteral("job.csv"));
    // The date is read day first: 01/04/2024 becomes 2024-04-01 in the job folder's name expected
    // below.
    testing::writeFile(csv, "Test ID,Date\n1,01/04/2024\n");
    const Case cases[] = {
        {"a folder of a job",
         [&] { fileio::createFolder(plain + "/reports", "the folder could not be created"); },
         plain + "/reports: the folder could not be created (Not a directory)"},
        {"a folder where a file is",
         [&] { fileio::createFolder(plain, "the folder could not be created"); },
         plain + ": the folder could not be created (Not a directory)"},
        {"the documents folder",
         [&] {
             platform::setDocumentsPath(plain + "/Documents");
             // Setting the path succeeds even when it is unusable; the folder is created, and so
             // refused, only when the path is asked for.
             platform::documentsPath();
         },
         plain + "/Documents: the documents folder could not be created (Not a directory)"},
        {"the Save ALL job folder",
         [&] {
             // The site name "S" and the date from the CSV form the folder name "S - 2024-04-01".
             // Its parent is the plain file, so the job stops at creating the folder.
             saveAllReports(csv, {"S", "", "", "", ""}, ReportContext{}, plain, {});
         },
         plain + "/S - 2024-04-01: the folder could not be created (Not a directory)"},
        {"a file written into a folder that is a file",
         [&] { fileio::writeAtomically(plain + "/out.pdf", "x"); },
         plain + "/out.pdf: cannot be written (Not a directory)"},
        {"settings kept in a folder that is a file",
         [&] {
             // The expected message speaks of saving, so opening a store on an impossible path
             // must not itself be the step that fails.
             platform::SettingsStore store(plain + "/settings.ini");
             store.set("companyName", "x");
         },
         plain + "/settings.ini: settings could not be saved (Not a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            // ADD_FAILURE() lets the loop go on to the remaining cases, where FAIL() would leave
            // the test at the first one.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), c.expected);
        }
    }
}

// The second createFolder() call meets a folder that already holds a file. It must succeed and
// leave the content alone, since callers may ask for a folder without checking whether it is
// there.
TEST_F(SystemReasonTest, AFolderThatExistsIsKeptAndMissingParentsAreMade) {
    const QString folder = tempPath(QStringLiteral("a/b/c"));
    fileio::createFolder(folder, "the folder could not be created");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    testing::writeFile(folder + "/kept.txt", "kept");
    fileio::createFolder(folder, "the folder could not be created");
    EXPECT_EQ(testing::readFile(folder + "/kept.txt"), QByteArray("kept"));
}

}  // namespace
}  // namespace qr
