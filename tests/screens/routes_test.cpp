/*
 * Pushes routes by name on the application's navigator and checks what comes out: which page an
 * argument of a given shape builds, whether values arrive as the same objects, and how the page
 * stack grows and unwinds. The table test compares the object name of each page built and goes
 * home before the next case. The value test lets its pages pile up, so its final depth count
 * depends on each push before it. The tests start from the window the fixture has already shown,
 * with the home screen alone on the stack.
 */
#include <QLabel>

#include "pages/location_editor_page.h"
#include "pages/pdf_viewer_page.h"
#include "pages/report_selection_page.h"
#include "pages/route_arguments.h"
#include "pages/site_details_page.h"
#include "screen_test.h"
#include "widgets/route_table.h"

namespace qr {
namespace {

using testing::ScreenTest;

// The fallback label is compared with this text character by character, so the two have to change
// together.
const QString kFallbackText = QStringLiteral("⚠ Invalid arguments provided to this page.");

class RoutesTest : public ScreenTest {};

// Turns a braced list into a map in a single expression, which can then stand wherever a QVariant
// is wanted, in a table row or in a push.
QVariantMap map(std::initializer_list<std::pair<const QString, QVariant>> entries) {
    return QVariantMap(entries);
}

TEST_F(RoutesTest, EachRouteChecksItsArgument) {
    // The list stays empty on purpose: rows are accepted for their type and not for their number,
    // so an editor opens on zero rows too.
    auto rows = std::make_shared<Rows>();
    QVariant shared = QVariant::fromValue(rows);
    const QVariantMap job = jobArgument(job::Job::fromRows(rows, QStringLiteral("/tmp/job.csv")));
    // Right key and right type, but a null pointer inside. The editor route has to refuse it, so
    // looking at the stored type alone isn't enough.
    const QVariantMap noJob{{QStringLiteral("job"), QVariant::fromValue(job::SharedJob())}};
    struct Case {
        const char* route;
        QVariant argument;
        const char* screen;  // object name of the screen built
    };
    const QString path = QStringLiteral("/tmp/job.csv");
    // Near misses sit beside the accepted shapes. The number 3 in a list and the number 7 under
    // "csvPath" must be refused although QVariant could convert both to text, so the checks have
    // to look at the type held. An empty path list is accepted, while a bare path is not.
    // "/pdf_viewer" and "/report_preview" build the same page but read different keys, and each
    // refuses the other's.
    const Case cases[] = {
        {"/site_details", QStringList{path}, "SiteDetailsPage"},
        {"/site_details", QVariantList{path, path}, "SiteDetailsPage"},
        {"/site_details", QStringList{}, "SiteDetailsPage"},
        {"/site_details", path, "InvalidArgumentsPage"},
        {"/site_details", QVariantList{path, 3}, "InvalidArgumentsPage"},
        {"/site_details", QVariant(), "InvalidArgumentsPage"},
        {"/csv_preview", QStringList{path}, "CsvPreviewPage"},
        {"/csv_preview", path, "InvalidArgumentsPage"},
        {"/location_editor", map({{"rows", shared}, {"csvPath", path}}), "LocationEditorPage"},
        {"/location_editor", map({{"csvPath", path}}), "InvalidArgumentsPage"},
        {"/location_editor", map({{"rows", QVariantList{}}, {"csvPath", path}}),
         "InvalidArgumentsPage"},
        {"/location_editor", QStringList{path}, "InvalidArgumentsPage"},
        {"/report_selection", map({{"csvPath", path}, {"rows", shared}}), "ReportSelectionPage"},
        {"/report_selection", QVariant(), "InvalidArgumentsPage"},
        {"/report_selection", map({{"path", path}}), "InvalidArgumentsPage"},
        {"/report_selection", map({{"csvPath", 7}}), "InvalidArgumentsPage"},
        {"/pdf_viewer", map({{"path", path}}), "PdfViewerPage"},
        {"/pdf_viewer", map({{"pdfPath", path}}), "InvalidArgumentsPage"},
        {"/pdf_viewer", QVariant(), "InvalidArgumentsPage"},
        {"/report_preview", map({{"pdfPath", path}}), "PdfViewerPage"},
        {"/report_preview", map({{"path", path}}), "InvalidArgumentsPage"},
        {"/report_preview", path, "InvalidArgumentsPage"},
        {"/csv_picker", QVariant(), "CsvPickerPage"},
        {"/report_settings", QVariant(), "ReportSettingsPage"},
        {"/site_details", job, "SiteDetailsPage"},
        {"/column_match", job, "ColumnMatchPage"},
        {"/location_editor", job, "LocationEditorPage"},
        {"/report_selection", job, "ReportSelectionPage"},
        {"/location_editor", noJob, "InvalidArgumentsPage"},
        {"/report_selection", map({{"job", shared}}), "InvalidArgumentsPage"},
    };
    for (const Case& c : cases) {
        // An invalid QVariant has a null type name, and appending a null pointer to a std::string
        // is undefined, hence the substitute text.
        const char* kind = c.argument.isValid() ? c.argument.typeName() : "no argument";
        SCOPED_TRACE(std::string(c.route) + " with " + kind + " → " + c.screen);
        QWidget* page = navigator()->pushNamed(QString::fromLatin1(c.route), c.argument);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(navigator()->top(), page);
        EXPECT_EQ(page->objectName(), QString::fromLatin1(c.screen));
        // Goes by the page really built and not by the expected name, so an unexpected fallback
        // has its text and font size checked as well.
        if (page->objectName() == QLatin1String("InvalidArgumentsPage")) {
            auto* label = page->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), kFallbackText);
            EXPECT_EQ(label->font().pixelSize(), 20);
        }
        // Each case starts from the home screen again, so no page of an earlier case lies under
        // the next one.
        navigator()->goHome();
    }
}

TEST_F(RoutesTest, ValuesReachTheScreenUnchanged) {
    QStringList paths{QStringLiteral("/a/first.csv"), QStringLiteral("/b/second.csv")};
    // qobject_cast gives null for a page of another class, so the assertion below also proves the
    // page type before it is used.
    auto* site = qobject_cast<SiteDetailsPage*>(
        navigator()->pushNamed(QStringLiteral("/site_details"), paths));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->job()->mergedPath(), paths[0]);  // the merged export comes first

    // The rows are handed on by reference: the editor holds the very list it was given.
    auto rows = std::make_shared<Rows>(Rows{Row::fromEntries({{"site", "A"}})});
    auto* editor = qobject_cast<LocationEditorPage*>(
        navigator()->pushNamed(QStringLiteral("/location_editor"),
                               map({{"rows", QVariant::fromValue(rows)}, {"csvPath", paths[0]}})));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->rows().get(), rows.get());
    EXPECT_EQ(editor->csvPath(), paths[0]);

    // A job is handed on as it is: the next screen works on the very same job.
    auto* selection = qobject_cast<ReportSelectionPage*>(
        navigator()->pushNamed(QStringLiteral("/report_selection"), jobArgument(editor->job())));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->job().get(), editor->job().get());

    for (const char* route : {"/pdf_viewer", "/report_preview"}) {
        // Wrapping both sides compares the characters; a plain == on two char pointers would
        // compare addresses.
        const char* key = QLatin1String(route) == QLatin1String("/pdf_viewer") ? "path" : "pdfPath";
        auto* viewer = qobject_cast<PdfViewerPage*>(navigator()->pushNamed(
            QString::fromLatin1(route), map({{QString::fromLatin1(key), "/x/report.pdf"}})));
        ASSERT_NE(viewer, nullptr) << route;
        EXPECT_EQ(viewer->path(), QStringLiteral("/x/report.pdf"));
    }
    // Nothing was popped: home, site details, editor, selection and two viewers make 6.
    EXPECT_EQ(navigator()->depth(), 6);
}

TEST_F(RoutesTest, StackPushesPopsAndGoesHome) {
    // Kept to show later that going home returns to this very widget and doesn't build a new one.
    QWidget* home = navigator()->top();
    // An unknown route gives null and leaves the stack alone, unlike a bad argument, which pushes
    // the fallback page.
    EXPECT_EQ(navigator()->pushNamed(QStringLiteral("/no_such_screen"), QVariant()), nullptr);
    EXPECT_EQ(navigator()->depth(), 1);

    navigator()->pushNamed(QStringLiteral("/csv_preview"), QStringList{});
    QWidget* second = navigator()->pushNamed(QStringLiteral("/site_details"), QStringList{});
    navigator()->pushNamed(QStringLiteral("/csv_preview"), QStringList{});
    EXPECT_EQ(navigator()->depth(), 4);

    // The button is looked up on the top page only, so this closes the upper preview and uncovers
    // the site page below it.
    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->top(), second);

    // Pushing "/" adds no page: the three on the stack shrink to the first one.
    navigator()->pushNamed(QStringLiteral("/"), QVariant());
    EXPECT_EQ(navigator()->depth(), 1);
    EXPECT_EQ(navigator()->top(), home);
    navigator()->pop();  // the home screen is never popped
    EXPECT_EQ(navigator()->top(), home);
}

TEST_F(RoutesTest, KeyboardBackLeavesTheFallbackScreen) {
    // Without an argument this route builds the fallback page, which must be left by the
    // platform's own back shortcut and not just by a button.
    navigator()->pushNamed(QStringLiteral("/pdf_viewer"), QVariant());
    ASSERT_TRUE(waitForTop(QStringLiteral("InvalidArgumentsPage")));
    QTest::keySequence(navigator()->window(), QKeySequence::Back);
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
}

}  // namespace
}  // namespace qr
