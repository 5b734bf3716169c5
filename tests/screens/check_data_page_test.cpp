// "Check the data": shown after "Continue" when the job's check has something to say, grouped
// with the counts first, each group opening to its lines; not shown otherwise. The report
// selection screen keeps a way back to the list.
#include "pages/check_data_page.h"

#include <QAccessible>
#include <QLabel>

#include "pages/csv_picker_page.h"
#include "pages/report_selection_page.h"
#include "pages/route_arguments.h"
#include "pages/site_details_page.h"
#include "screen_test.h"

namespace qr {
namespace {

// Every control under `iface` that a screen reader meets, by name and role.
void collect(QAccessibleInterface* iface, QList<std::pair<QString, QAccessible::Role>>& out) {
    if (!iface || iface->state().invisible) return;
    out.append({iface->text(QAccessible::Name), iface->role()});
    for (int i = 0; i < iface->childCount(); ++i) collect(iface->child(i), out);
}

QAccessibleInterface* findAccessible(QAccessibleInterface* iface, const QString& name) {
    if (!iface || iface->state().invisible) return nullptr;
    if (iface->text(QAccessible::Name) == name) return iface;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface* found = findAccessible(iface->child(i), name)) return found;
    }
    return nullptr;
}

class CheckDataPageTest : public testing::ScreenTest {
protected:
    // Picks the files in the picker and presses "Continue".
    void continueWith(const QStringList& paths) {
        click(QStringLiteral("Create New Report"));
        ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
        _dialogs->csvAnswers = {paths};
        click(QStringLiteral("Select CSV Files"));
        click(QStringLiteral("Continue"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QString top = navigator()->top()->objectName();
                return top == QLatin1String("CheckDataPage") ||
                       top == QLatin1String("SiteDetailsPage");
            },
            10000));
    }
    void press(QAccessibleInterface* control) {
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->actionInterface(), nullptr);
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
};

TEST_F(CheckDataPageTest, NotShownWhenThereIsNothingToSay) {
    continueWith({file("clean.csv", "Test ID,Date,Appliance,Result\n1,05/03/2024,Kettle,Pass\n")});
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("SiteDetailsPage"));
    EXPECT_EQ(navigator()->depth(), 3);  // home, picker, site details
    // The rows the check read are the ones the job goes on with.
    EXPECT_NE(topAs<SiteDetailsPage>()->job()->rows(), nullptr);
    EXPECT_EQ(message(), QString());
}

TEST_F(CheckDataPageTest, ShownAfterContinueGroupedWithCountsFirst) {
    const QString odd = file("odd.csv",
                             "sep=;\n"
                             "Test ID;Date;Appliance;Result\n"
                             "1;05/03/2024;Kettle;Failed\n"
                             "2;05/03/2024;Lamp;Failed\n"
                             "3;05/03/2024\n");
    continueWith({odd});
    auto* page = topAs<CheckDataPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->groupHeadings(),
              (QStringList{"2 rows in 1 file \u00B7 Results that are neither pass nor fail",
                           "1 row in 1 file \u00B7 Rows with fewer fields than the header",
                           "1 note \u00B7 How the files were read"}));
    // A group opens to its lines, which name the file by its name and its own lines.
    const QString line =
        "odd.csv: column \"Result\": 2 rows hold a result that is neither pass "
        "nor fail, so no report counts them as passed or as failed: \"Failed\" "
        "(2 rows, lines 3, 4)";
    QAccessibleInterface* screen = QAccessible::queryAccessibleInterface(page);
    EXPECT_EQ(findAccessible(screen, line), nullptr) << "closed groups show no lines";
    press(findAccessible(screen, page->groupHeadings()[0]));
    ASSERT_NE(findAccessible(screen, line), nullptr);
    EXPECT_EQ(findAccessible(screen, line)->role(), QAccessible::StaticText);

    // A screen reader finds every control by its name.
    QList<std::pair<QString, QAccessible::Role>> controls;
    collect(screen, controls);
    for (const QString& name : page->groupHeadings()) {
        EXPECT_TRUE(controls.contains(std::pair{name, QAccessible::Button})) << name.toStdString();
    }
    EXPECT_TRUE(controls.contains(std::pair{QStringLiteral("Continue"), QAccessible::Button}));
    EXPECT_TRUE(controls.contains(std::pair{QStringLiteral("Back"), QAccessible::Button}));
    EXPECT_EQ(tabOrder().first(), QStringLiteral("Back"));
    EXPECT_TRUE(tabOrder().contains(QStringLiteral("Continue")));

    // "Continue" goes on; coming back and going back returns to the picker as it was.
    press(findAccessible(screen, QStringLiteral("Continue")));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    click(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("CheckDataPage")));
    click(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
    EXPECT_EQ(topAs<CsvPickerPage>()->selectedPaths(), QStringList{odd});
}

TEST_F(CheckDataPageTest, TheReportSelectionKeepsAWayBackToTheList) {
    const QString unclear = file("unclear.csv", "Test ID,Appliance,Result\n1,Kettle,F\n");
    auto job = std::make_shared<job::Job>(QStringList{unclear});
    job->merge();
    job->readRows();
    job->checkData();
    job->saveCorrectedCsv();
    navigator()->pushNamed(QStringLiteral("/report_selection"), jobArgument(job));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    click(QStringLiteral("Check the data"));
    ASSERT_TRUE(waitForTop(QStringLiteral("CheckDataPage")));
    EXPECT_EQ(topAs<CheckDataPage>()->groupHeadings(),
              QStringList("1 row in 1 file \u00B7 Results that are neither pass nor fail"));
    // Only a list here: the job goes on from the reports.
    QAccessibleInterface* screen = QAccessible::queryAccessibleInterface(navigator()->top());
    EXPECT_EQ(findAccessible(screen, QStringLiteral("Continue")), nullptr);
    click(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));

    // A job with nothing to say offers no such way.
    const QString clean = file("clean.csv", "Test ID,Appliance,Result\n1,Kettle,Pass\n");
    auto quiet = std::make_shared<job::Job>(QStringList{clean});
    quiet->merge();
    quiet->readRows();
    quiet->checkData();
    quiet->saveCorrectedCsv();
    navigator()->pushNamed(QStringLiteral("/report_selection"), jobArgument(quiet));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    screen = QAccessible::queryAccessibleInterface(navigator()->top());
    EXPECT_EQ(findAccessible(screen, QStringLiteral("Check the data")), nullptr);
}

}  // namespace
}  // namespace qr
