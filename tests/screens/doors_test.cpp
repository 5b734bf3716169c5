// The window and the batch command are two doors to one job: the same exports, site and
// company details give the same files, byte for byte, whichever door the job goes through.
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "batch_job.h"
#include "core/records/report_settings.h"
#include "pages/check_data_page.h"
#include "pages/column_match_page.h"
#include "pages/location_editor_page.h"
#include "pages/report_selection_page.h"
#include "screen_test.h"

namespace qr {
namespace {

// Being a QByteArray, it can be joined to the rows with +. It has to stay above kDoors, which uses
// it during static initialisation, where order within a file is top to bottom.
const QByteArray kHeader = "Test ID,Date,Site,Building,Room,Appliance,Result,Tester Name\n";

// One job: its exports (name and bytes; an empty name stands for the shipped sample export)
// and whether the company's details and logo are set.
struct Door {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    QList<std::pair<QString, QByteArray>> exports;
    bool company = false;
};

// The bytes that say when a file was made; they are the only ones that may differ.
QByteArray comparable(QByteArray bytes) {
    // Blanks the value but keeps the key, so a file that lacks the entry altogether still counts
    // as different. The match runs to the first closing bracket.
    static const QRegularExpression stamp(QStringLiteral("/CreationDate *\\([^)]*\\)"));
    static const QRegularExpression id(QStringLiteral("/ID *\\[[^\\]]*\\]"));
    // Latin-1 maps each byte to one character and back, so binary content comes through unchanged;
    // decoding as UTF-8 would damage it.
    QString text = QString::fromLatin1(bytes);
    text.replace(stamp, QStringLiteral("/CreationDate ()"));
    text.replace(id, QStringLiteral("/ID []"));
    return text.toLatin1();
}

// Every file under `folder`, by its path inside it.
std::map<QString, QByteArray> filesUnder(const QString& folder) {
    // QDirIterator promises no order. The map sorts by path, so two folders can be compared entry
    // by entry.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The key leaves out the folder itself, since the two doors write to different ones.
        files[QDir(folder).relativeFilePath(path)] = comparable(testing::readFile(path));
    }
    return files;
}

class DoorsTest : public testing::ScreenTest, public ::testing::WithParamInterface<Door> {
protected:
    QStringList writeExports(const Door& door) {
        QStringList paths;
        for (const auto& [name, bytes] : door.exports) {
            // The sample is used where it lies; other exports are written to disk under their
            // given names. The order of the list is kept, as the first file can decide the
            // columns.
            paths.append(name.isEmpty() ? QStringLiteral(QR_SAMPLE_CSV) : file(name, bytes));
        }
        return paths;
    }

    // The job as a user runs it in the window, accepting what each screen offers.
    void throughTheWindow(const QStringList& exports, const QString& out) {
        // Both answers are queued before the first click: the files for the picker and the output
        // folder for the save at the end.
        _dialogs->csvAnswers.push_back(exports);
        _dialogs->folderAnswers.push_back(out);
        click(QStringLiteral("Create New Report"));
        ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
        click(QStringLiteral("Select CSV Files"));
        click(QStringLiteral("Continue"));
        // Which screen follows depends on the exports, so this waits until the top one is any of
        // those named. False means that none came within ten seconds.
        auto waitForOneOf = [&](const QStringList& screens) {
            return QTest::qWaitFor(
                [&] { return screens.contains(navigator()->top()->objectName()); }, 10000);
        };
        ASSERT_TRUE(waitForOneOf({"SiteDetailsPage", "ColumnMatchPage", "CheckDataPage"}));
        // topAs gives null when another screen is on top, so exports that need no column matching
        // skip this block.
        if (auto* match = topAs<ColumnMatchPage>()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !match->isLoading(); }, 5000));
            click(QStringLiteral("Next"));
            ASSERT_TRUE(waitForOneOf({"SiteDetailsPage", "CheckDataPage"}));
        }
        // What the check found is looked at, and the job goes on.
        if (topAs<CheckDataPage>()) click(QStringLiteral("Continue"));
        ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
        // The same name is typed for each job, over whatever the screen offers.
        field(QStringLiteral("Site Name"))->setText(QStringLiteral("Door Street"));
        click(QStringLiteral("Next"));
        ASSERT_TRUE(waitForTop(QStringLiteral("LocationEditorPage"), 10000));
        auto* editor = topAs<LocationEditorPage>();
        // Next is pressed only once the editor has finished saving, and likewise the save below
        // waits until the report list has loaded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isSaving(); }, 10000));
        click(QStringLiteral("Next"));
        ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage"), 10000));
        auto* selection = topAs<ReportSelectionPage>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !selection->isLoading(); }, 10000));
        click(QStringLiteral("Save ALL Reports"));
        // The return to the home page is the sign that the reports are written. If it does not
        // come, the page's message is printed with the failure.
        ASSERT_TRUE(waitForTop(QStringLiteral("HomePage"), 30000)) << message().toStdString();
    }
};

TEST_P(DoorsTest, BothDoorsWriteTheSameFiles) {
    const Door& door = GetParam();
    if (door.company) {
        // Set before either door runs, so that both find the same company details.
        _store->set(ReportSettings::kCompanyNameKey, QStringLiteral("Sparky Testing Ltd"));
        _store->set(ReportSettings::kPhoneNumberKey, QStringLiteral("0800 123 456"));
        // The logo is a file in the documents folder, not a value in the store. QFile::copy does
        // not overwrite, so this also fails if one is already there.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QR_LOGO_PNG), ReportSettings::logoPathIn(docs())));
    }
    // Written once and given to both doors, so both read the very same files.
    const QStringList exports = writeExports(door);
    const QString byWindow = tempPath(QStringLiteral("window"));
    const QString byBatch = tempPath(QStringLiteral("batch"));
    ASSERT_TRUE(QDir().mkpath(byWindow));
    ASSERT_TRUE(QDir().mkpath(byBatch));

    throughTheWindow(exports, byWindow);
    // The batch command reads the site details the window stored, as its user would rely on.
    batch::BatchOptions options;
    options.outDir = byBatch;
    options.csvFiles = exports;
    QStringList written;
    // The callback collects the paths the batch job reports, to be counted against what is on
    // disk.
    batch::runBatchJob(options, [&](const QString& path) { written.append(path); });

    const std::map<QString, QByteArray> window = filesUnder(byWindow);
    const std::map<QString, QByteArray> batch = filesUnder(byBatch);
    // Two empty folders would compare as equal and prove nothing, so even the job with a header
    // and no rows has to write something.
    ASSERT_FALSE(batch.empty());
    // Holds only if each file is reported once and nothing is written without being reported.
    EXPECT_EQ(int(batch.size()), written.size());
    std::vector<QString> windowNames, batchNames;
    for (const auto& entry : window) windowNames.push_back(entry.first);
    for (const auto& entry : batch) batchNames.push_back(entry.first);
    // The names are compared first, and fatally, because window.at() below throws for a name the
    // window did not write.
    ASSERT_EQ(windowNames, batchNames);
    for (const auto& [name, bytes] : batch) {
        // Compared with == inside EXPECT_TRUE so that a failure prints the file's name and not the
        // whole content of both files.
        EXPECT_TRUE(window.at(name) == bytes) << name.toStdString() << " differs";
    }
}

// Each entry strains one part of the path from export to report. Examples are "Main" against "main
// " with another case and a trailing space, the same room name in two buildings, a file with no
// bytes at all, columns that move or go missing between files, and quoted commas, doubled quotes,
// blank fields and text outside Latin-1.
const Door kDoors[] = {
    {"SampleExport", {{QString(), QByteArray()}}, true},
    {"OneInstrumentTwoFiles",
     {{"morning.csv", kHeader + "1,05/03/2024,Depot,Main,Kitchen,Kettle,Pass,Ann\n"
                                "2,05/03/2024,Depot,main ,Office,Lamp,Fail,Ann\n"},
      {"afternoon.csv", kHeader + "3,06/03/2024,Depot,Annex,Kitchen,Toaster,Pass,Bob\n"}}},
    {"ColumnsThatDifferAndAnEmptyFile",
     {{"a.csv",
       "Test ID,Date,Building,Room,Appliance,Result,Tester Name\n"
       "1,05/03/2024,Main,Kitchen,Kettle,Pass,Ann\n"},
      {"empty.csv", ""},
      {"b.csv",
       "Test ID,Building,Room,Date,Appliance,Result,Tester Name,Notes\n"
       "3,Annex,Kitchen,06/03/2024,Toaster,Fail,Bob,fine\n"}}},
    {"AnotherPackagesColumns",
     {{"po.csv",
       "Asset Id,Asset Description,Location Name,Pass/Fail,Test Date,Engineer\n"
       "A1,Kettle,Kitchen,P,01/02/2024,Ann\nA2,Lamp,Office,F,01/02/2024,Ann\n"}}},
    {"SomeColumnsInOtherWords",
     {{"partial.csv",
       "Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Date of Test,"
       "Retest Interval,Initials,Remarks,Overall Result,Visual\n"
       "T1,Kettle,Breville,Main,Kitchen,05/03/2024,12,AL,,Passed,ok\n"
       "T2,Heater,Dimplex,Main,Office,05/03/2024,24,AL,Cracked plug,Failed,ok\n"}}},
    {"TwoInstrumentsSpelledTwoWays",
     {{"first.csv",
       "Test ID,Date,Test Period,Building,Room,Appliance,Brand/Make,Result,User\n"
       "1,05/03/2024,12,Main,Hall,Kettle,Breville,Pass,Ann\n"},
      {"second.csv",
       "Test ID,Test Date,Period,Building,Room,Appliance,Brand,Result,Tester\n"
       "2,06/03/2024,24,Annex,Lab,Drill,Bosch,Fail,Bob\n"},
      {"third.csv",
       "Result,Tester,Test ID,Period,Appliance,Date/Time\n"
       "Pass,Bob,3,6,Saw,07/03/2024 09:30\n"}}},
    {"HeaderOnly", {{"header.csv", "Test ID,Date,Building,Room,Appliance,Result\n"}}},
    {"HardTexts",
     {{"odd.csv",
       "Test ID,Date,Site,Building,Room,Appliance,Brand/Make,Result,Fail Reason,Tester Name\n"
       "001,05/03/2024 10:15,Whangārei, Main  Block ,Kitchen Ω,\"Kettle, 2L\",Breville™,Pass,,"
       "Łukasz Wójcik\n"
       "002,05/03/2024,Whangārei,main block,kitchen ω,\"Toaster \"\"4 slice\"\"\",Sunbeam,Fail,"
       "Frayed cable,Nguyễn Văn An\n"
       "003,06/03/2024,Depot,,  ,Чайник 北京 😀,,pass,,bob \n"}},
     true},
};

// One test is made per entry, so a new job needs only a new line in kDoors.
INSTANTIATE_TEST_SUITE_P(Jobs, DoorsTest, ::testing::ValuesIn(kDoors),
                         [](const ::testing::TestParamInfo<Door>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qr
