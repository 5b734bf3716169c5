/*
 * Drives the site details screen through the navigator: its fields, their storage, the Next button
 * and the size of the logo. Each test pushes the screen with a list of CSV paths, acts on it by
 * the names of its controls, then looks at the store, the message or the screen on top. The
 * fixture puts a recording store in place of the shared one before a screen opens, so what the
 * screen writes can be read back in order. Reading the CSV ends some time after the click on Next,
 * so the tests wait for a screen or a message before they check the result.
 */
#include "pages/site_details_page.h"

#include <QLabel>
#include <QPointer>

#include "pages/location_editor_page.h"
#include "screen_test.h"

namespace qr {
namespace {

// A store that remembers every write, to show what was written and when.
class RecordingStore : public platform::MemoryStore {
public:
    void set(const QString& key, const QString& value) override {
        // Noted as "key=value" and then passed on, so get() still answers with what was set.
        writes.append(key + "=" + value);
        MemoryStore::set(key, value);
    }
    QStringList writes;
};

class SiteDetailsPageTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        _recording = std::make_shared<RecordingStore>();
        platform::KeyValueStore::setShared(_recording);
    }
    SiteDetailsPage* open(const QStringList& paths) {
        navigator()->pushNamed(QStringLiteral("/site_details"), paths);
        return topAs<SiteDetailsPage>();
    }
    // Ends without a line break; 2 rows give "Tag,Site,Room", "0,Depot,Room 0" and "1,Depot,Room
    // 1".
    QString csv(const QString& name, int rows) const {
        QByteArray text = "Tag,Site,Room";
        for (int i = 0; i < rows; ++i)
            text += "\n" + QByteArray::number(i) + ",Depot,Room " + QByteArray::number(i);
        return file(name, text);
    }

    std::shared_ptr<RecordingStore> _recording;
};

TEST_F(SiteDetailsPageTest, FieldsComeFromTheStoreAndFillingWritesNothing) {
    _recording->set(QStringLiteral("site_last_name"), QStringLiteral(" North Depot "));
    _recording->set(QStringLiteral("site_last_email"), QStringLiteral("ops@depot.example"));
    // The two values set above were recorded too; cleared, the list shows only what opening the
    // screen writes.
    _recording->writes.clear();
    open({});
    EXPECT_EQ(field(QStringLiteral("Site Name"))->text(), QStringLiteral(" North Depot "));
    EXPECT_EQ(field(QStringLiteral("Full Address"))->text(), QString());
    EXPECT_EQ(field(QStringLiteral("Phone Number"))->text(), QString());
    EXPECT_EQ(field(QStringLiteral("Email"))->text(), QStringLiteral("ops@depot.example"));
    EXPECT_EQ(_recording->writes, QStringList());
    EXPECT_EQ(tabOrder(),
              QStringList({"Back", "Site Name", "Full Address", "Phone Number", "Email", "Next"}));
}

TEST_F(SiteDetailsPageTest, EveryChangeIsStoredAsTyped) {
    open({});
    QTest::keyClicks(field(QStringLiteral("Site Name")), QStringLiteral(" A "));
    // One write for each key press, each with the whole text so far and its spaces untrimmed.
    // Checked before the other fields are typed in, as their writes join the same list.
    EXPECT_EQ(_recording->writes,
              QStringList({"site_last_name= ", "site_last_name= A", "site_last_name= A "}));
    QTest::keyClicks(field(QStringLiteral("Phone Number")), QStringLiteral("07"));
    QTest::keyClicks(field(QStringLiteral("Full Address")), QStringLiteral("1 Road"));
    field(QStringLiteral("Full Address"))->clear();
    // A field emptied by the user is stored as the empty text, while one never touched has no
    // entry at all, as the email below shows.
    EXPECT_EQ(_recording->get(QStringLiteral("site_last_address")), std::optional<QString>(""));
    EXPECT_EQ(_recording->get(QStringLiteral("site_last_phone")), std::optional<QString>("07"));
    EXPECT_EQ(_recording->get(QStringLiteral("site_last_email")), std::nullopt);
}

TEST_F(SiteDetailsPageTest, NextReadsOnlyTheFirstCsvAndOpensTheEditorWithItsRows) {
    QString first = csv(QStringLiteral("first.csv"), 2);
    QString second = csv(QStringLiteral("second.csv"), 5);
    open({first, second});
    QTest::keyClicks(field(QStringLiteral("Site Name")), QStringLiteral("Depot"));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("LocationEditorPage")));
    auto* editor = topAs<LocationEditorPage>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->csvPath(), first);
    // The second file has 5 rows, so 2 can only come from the first alone.
    ASSERT_EQ(editor->rows()->size(), 2);
    // The editor holds the very rows read, already in their display form.
    EXPECT_EQ(editor->rows()->at(1).value(QStringLiteral("room")), QStringLiteral("ROOM 1"));
    EXPECT_NE(named(QStringLiteral("2 entries")), nullptr);
    // Kept only to compare addresses: the same address after Back and Next means the same rows
    // object.
    const Rows* firstRows = editor->rows().get();

    click(QStringLiteral("Back"));
    // Between a user's two clicks the event loop runs, and the screen left is gone.
    const QPointer<LocationEditorPage> left(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return left.isNull(); }));
    EXPECT_EQ(field(QStringLiteral("Site Name"))->text(), QStringLiteral("Depot"));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("LocationEditorPage")));
    // The job's rows, as the editor left them: they are not read again.
    EXPECT_EQ(topAs<LocationEditorPage>()->rows().get(), firstRows);
}

TEST_F(SiteDetailsPageTest, NextIsBusyFromTheClickUntilTheEditorOpens) {
    open({csv(QStringLiteral("job.csv"), 3)});
    QPushButton* next = button(QStringLiteral("Next"));
    click(QStringLiteral("Next"));
    EXPECT_TRUE(next->property("busy").toBool());
    ASSERT_TRUE(waitForTop(QStringLiteral("LocationEditorPage")));
    // The screen stays in the stack under the editor, so the button can still be asked.
    EXPECT_FALSE(next->property("busy").toBool());
}

TEST_F(SiteDetailsPageTest, NextDoesNothingWithoutPaths) {
    open({});
    click(QStringLiteral("Next"));
    // There is no event to wait for when nothing should happen; the pause gives a wrongly opened
    // screen time to appear.
    QTest::qWait(50);
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("SiteDetailsPage"));
    // Home and this screen.
    EXPECT_EQ(navigator()->depth(), 2);
}

TEST_F(SiteDetailsPageTest, AMissingCsvOpensTheEditorWithNoRows) {
    open({tempPath(QStringLiteral("gone.csv"))});
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("LocationEditorPage")));
    // A missing file counts as one without rows, unlike the unreadable file of the next test,
    // which keeps the screen where it is.
    EXPECT_EQ(topAs<LocationEditorPage>()->rows()->size(), 0);
}

TEST_F(SiteDetailsPageTest, ACsvThatCannotBeReadIsReportedAndTheScreenStays) {
    // The length of 6 is given because the text holds a zero byte: without it the array would end
    // after the "1".
    QString bad = file(QStringLiteral("bad.csv"), QByteArray("Tag\n1\0", 6));
    open({bad});
    click(QStringLiteral("Next"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().startsWith("Could not read the CSV file.")) << message().toStdString();
    EXPECT_TRUE(message().contains(bad)) << message().toStdString();
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("SiteDetailsPage"));
}

TEST_F(SiteDetailsPageTest, RowsReadAfterLeavingOpenNothing) {
    open({csv(QStringLiteral("job.csv"), 3)});
    click(QStringLiteral("Next"));
    navigator()->pop();  // before the read's result comes back
    // Long enough for the read to end and its result to arrive with the screen already left.
    QTest::qWait(200);
    EXPECT_EQ(navigator()->depth(), 1);
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
}

TEST_F(SiteDetailsPageTest, LogoFollowsTheHeightOfTheBody) {
    struct Case {
        int body;  // height below the title bar
        int logo;
    };
    open({});
    // Bodies on both sides of a step are tried at 760, 700 and 600. Between 640 and 600 the logo
    // goes from 100 to 85, but the exact height of that step is not fixed here.
    for (const Case& c : {Case{760, 140}, Case{759, 120}, Case{700, 120}, Case{699, 100},
                          Case{640, 100}, Case{600, 85}, Case{599, 70}}) {
        // The title bar takes 56, so a body of 760 needs a navigator 816 high.
        navigator()->resize(900, c.body + 56);
        // Lets the pending resize and layout events run before the logo is measured.
        QCoreApplication::processEvents();
        auto* logo = qobject_cast<QLabel*>(named(QStringLiteral("Quorvane Reports logo")));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->height(), c.logo) << c.body;
    }
}

}  // namespace
}  // namespace qr
