/*
 * Drives the column matching screen as a user would, from the home screen through the file picker,
 * and reads its drop-downs by their accessible names. The outcome is looked for in two places: the
 * merged CSV file, which "Next" rewrites when columns were matched, and the settings store, which
 * keeps the choices for exports with the same columns. A field whose column the export already
 * names is fixed, and other fields start from a remembered match or, without one, from a guess.
 * Tests that look at a saved or damaged settings file restart the store before opening the screen.
 */
#include "pages/column_match_page.h"

#include <QAccessible>
#include <QComboBox>
#include <functional>

#include "core/columns/column_match.h"
#include "pages/site_details_page.h"
#include "screen_test.h"

namespace qr {
namespace {

using columns::Field;

// An export with headings of its own. Results are written P, F and a lower-case p, to be rewritten
// as Pass and Fail, and the second row has no Person, so that column has two values in three rows.
const QByteArray kForeign =
    "Client Name,Site Name,Location Name,Asset Id,Asset Description,Asset Class,Test Date,"
    "Pass/Fail,Retest (Months),Asset Make,Person\n"
    "Harbour Foods,Quay Street,Kitchen,A1001,Kettle,Class I,05/03/2024,P,12,Breville,Dana Reid\n"
    "Harbour Foods,Quay Street,Office,A1002,Desk Lamp,Class II,05/03/2024,F,24,Anglepoise,\n"
    "Harbour Foods,Quay Street,Office,A1003,Heater,Class I,06/03/2024,p,12,Dimplex,Dana Reid\n";

class ColumnMatchPageTest : public testing::ScreenTest {
protected:
    // Picks the files in the picker and presses `button`; waits for the screen that follows.
    void pickAndPress(const QStringList& files, const QString& button, const QString& next) {
        // This button is on the home screen, so a test that calls the helper a second time has to
        // go home first.
        click(QStringLiteral("Create New Report"));
        // The answer has to be in place before the press that opens the file dialog.
        _dialogs->csvAnswers = {files};
        click(QStringLiteral("Select CSV Files"));
        click(button);
        ASSERT_TRUE(waitForTop(next));
        // The pointer is null when another screen follows, and there is nothing more to wait for
        // then. The match screen fills its drop-downs only once loading ends, so reading them
        // earlier would give wrong choices.
        if (auto* page = topAs<ColumnMatchPage>()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 10000));
        }
    }
    QComboBox* chooser(const QString& label) const {
        // The cast gives null for a widget of another kind. EXPECT_NE reports that here because
        // ASSERT_NE cannot be used in a function that returns a value.
        auto* box = qobject_cast<QComboBox*>(named(label));
        EXPECT_NE(box, nullptr) << label.toStdString() << " is not a drop-down";
        return box;
    }
    // The visible choice of every field, in screen order.
    QStringList choices() const {
        // The expected lists below have thirteen entries in this order: Test ID, Tag ID, Date,
        // Period, Site, Building, Room, Appliance, Brand, Result, Fail Reason, Retest Date,
        // Operator.
        QStringList out;
        for (Field field : columns::allFields()) {
            out.append(chooser(columns::fieldLabel(field))->currentText());
        }
        return out;
    }
    QString merged() const { return docs() + QStringLiteral("/merged.csv"); }
};

TEST_F(ColumnMatchPageTest, ForeignExportIsMatchedRewrittenAndRemembered) {
    pickAndPress({file(QStringLiteral("po.csv"), kForeign)}, QStringLiteral("Continue"),
                 QStringLiteral("ColumnMatchPage"));
    EXPECT_NE(named(QStringLiteral("Match Columns")), nullptr);
    // One row per field, each drop-down named as its label and set to the guess.
    EXPECT_EQ(choices(), QStringList({"Asset Id", "None", "Test Date", "Retest (Months)",
                                      "Site Name", "None", "Location Name", "Asset Description",
                                      "Asset Make", "Pass/Fail", "None", "None", "Person"}));
    QComboBox* testId = chooser(QStringLiteral("Test ID"));
    EXPECT_EQ(testId->itemText(0), "None");
    EXPECT_EQ(testId->count(), 12);  // "None" and the eleven columns
    // The description carries sample values of the chosen column, so a screen reader user can
    // check the choice too.
    EXPECT_EQ(testId->accessibleDescription(), "A1001, A1002, A1003");
    // The empty Person of the second row is skipped, and the repeated name is not merged into one.
    EXPECT_EQ(chooser(QStringLiteral("Operator"))->accessibleDescription(), "Dana Reid, Dana Reid");
    EXPECT_EQ(tabOrder().mid(0, 3), QStringList({"Back", "Test ID", "Tag ID"}));
    EXPECT_EQ(tabOrder().last(), "Next");

    // The user moves the asset number to the tag (typing in the drop-down) and reads the
    // client as the building (as an assistive tool sets it); the values follow the choice.
    QComboBox* tagId = chooser(QStringLiteral("Tag ID"));
    tagId->setFocus();
    // The typed text singles out "Asset Id": the other headings that begin with "Asset " go on
    // with a D, C or M.
    QTest::keyClicks(tagId, QStringLiteral("Asset I"));
    EXPECT_EQ(tagId->currentText(), "Asset Id");
    EXPECT_EQ(tagId->accessibleDescription(), "A1001, A1002, A1003");
    // Until here both ID fields hold "Asset Id". Index 0 is "None", which gives the column up for
    // Test ID and clears its sample values.
    testId->setCurrentIndex(0);
    EXPECT_EQ(testId->accessibleDescription(), "");
    QComboBox* building = chooser(QStringLiteral("Building"));
    building->setCurrentIndex(building->findText(QStringLiteral("Client Name")));

    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    EXPECT_EQ(topAs<SiteDetailsPage>()->job()->mergedPath(), merged());
    QByteArray text = testing::readFile(merged());
    // Matched columns come first, in field order and under the headings the app reads, such as
    // "Brand/Make" for "Asset Make". A field left at None gets no column. "Asset Class" is matched
    // to nothing, yet it is kept at the end with its values.
    EXPECT_TRUE(
        text.startsWith("Tag ID,Date,Period,Site,Building,Room,Appliance,Brand/Make,"
                        "Result,Tester Name,Asset Class\n"
                        "A1001,05/03/2024,12,Quay Street,Harbour Foods,Kitchen,Kettle,"
                        "Breville,Pass,Dana Reid,Class I\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(",Fail,")) << text.toStdString();

    // Back and Next again start from the export as it was read, not from the rewritten file.
    click(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ColumnMatchPage")));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    // Equal bytes also show that the choices were still set on coming back, since "Next" was
    // pressed without making them again.
    EXPECT_EQ(testing::readFile(merged()), text);

    // Next time an export with these columns comes, the choices are set as the user left them.
    std::optional<columns::Match> remembered = columns::rememberedMatch(
        *_store, columns::columnSetOfText(kForeign, QStringLiteral("po.csv")));
    // The optional is read below, so the test must stop here if nothing was remembered.
    ASSERT_TRUE(remembered.has_value());
    // A match holds a column index for each field, counted from 0, with -1 for None: "Asset Id" is
    // column 3 and "Client Name" column 0.
    EXPECT_EQ((*remembered)[int(Field::TestId)], -1);
    EXPECT_EQ((*remembered)[int(Field::TagId)], 3);
    EXPECT_EQ((*remembered)[int(Field::Building)], 0);
}

TEST_F(ColumnMatchPageTest, ARememberedMatchIsPresetInsteadOfTheGuess) {
    columns::ColumnSet set = columns::columnSetOfText(kForeign, QStringLiteral("po.csv"));
    // Starts from the guess and changes four fields, so the screen can show these values only if
    // the remembered match was used.
    columns::Match match = columns::guessMatch(set);
    match[int(Field::TestId)] = -1;
    match[int(Field::TagId)] = set.indexOf(QStringLiteral("Asset Id"));
    match[int(Field::Site)] = set.indexOf(QStringLiteral("Client Name"));
    match[int(Field::Operator)] = -1;
    columns::rememberMatch(*_store, set, match);
    // The new store has to find the match in what was saved, not in the memory of the old one.
    restartStore();

    pickAndPress({file(QStringLiteral("po.csv"), kForeign)}, QStringLiteral("Continue"),
                 QStringLiteral("ColumnMatchPage"));
    EXPECT_EQ(choices(), QStringList({"None", "Asset Id", "Test Date", "Retest (Months)",
                                      "Client Name", "None", "Location Name", "Asset Description",
                                      "Asset Make", "Pass/Fail", "None", "None", "None"}));
    EXPECT_TRUE(named(QStringLiteral("Match Columns")) != nullptr);
    // The samples follow the remembered column too; all three rows have the same client.
    EXPECT_EQ(chooser(QStringLiteral("Site"))->accessibleDescription(),
              "Harbour Foods, Harbour Foods, Harbour Foods");
}

TEST_F(ColumnMatchPageTest, ADamagedSettingsFileCostsOnlyTheRememberedMatch) {
    // The length is given because a zero byte among the data would otherwise end the text early.
    const QByteArray damaged("\x89PNG\r\n\x1a\n\x00\x00binary", 16);
    testing::writeFile(settingsFile(), damaged);
    restartStore();
    pickAndPress({file(QStringLiteral("po.csv"), kForeign)}, QStringLiteral("Continue"),
                 QStringLiteral("ColumnMatchPage"));
    EXPECT_EQ(chooser(QStringLiteral("Test ID"))->currentText(), "Asset Id");  // the guess
    // The message may come after the screen has loaded, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().startsWith("Could not read the remembered column matches. " +
                                     settingsFile() + ": the settings file is damaged"))
        << message().toStdString();
    // The unreadable file is left as it was, byte for byte, and not replaced by an empty one.
    EXPECT_EQ(testing::readFile(settingsFile()), damaged);
}

TEST_F(ColumnMatchPageTest, AMatchThatListsNothingIsRefused) {
    pickAndPress({file(QStringLiteral("po.csv"), kForeign)}, QStringLiteral("Continue"),
                 QStringLiteral("ColumnMatchPage"));
    // Tag ID is already at None by the guess, so clearing these three leaves none of the four
    // fields that the message names.
    for (const char* label : {"Test ID", "Appliance", "Result"}) {
        chooser(QString::fromLatin1(label))->setCurrentIndex(0);
    }
    // The merged file exists before "Next" is pressed, so a refused match must leave it alone.
    QByteArray before = testing::readFile(merged());
    click(QStringLiteral("Next"));
    EXPECT_TRUE(
        message().startsWith("Choose the column that holds Test ID, Tag ID, Appliance or "
                             "Result"))
        << message().toStdString();
    EXPECT_EQ(topAs<ColumnMatchPage>() != nullptr, true);
    EXPECT_EQ(testing::readFile(merged()), before);
}

TEST_F(ColumnMatchPageTest, KnownExportGoesOnUntouchedUnlessTheUserAsks) {
    // The last line has no line end, so a rewrite that closed every line would show up in the
    // comparison of bytes.
    const QByteArray known = "Test ID,Appliance,Result,Visual,Room\n1,Kettle,Pass,ok,Hall";
    QString path = file(QStringLiteral("known.csv"), known);
    // "Visual" alone is unknown here, and that does not bring up the match screen.
    pickAndPress({path}, QStringLiteral("Continue"), QStringLiteral("SiteDetailsPage"));
    EXPECT_EQ(testing::readFile(merged()), known);
    // What nothing reads is said, and stays in view on the next screen.
    EXPECT_EQ(message(), path + ": column \"Visual\" is not read");

    // The helper starts from the home screen, and the first pass ended on the site details.
    navigator()->goHome();
    pickAndPress({path}, QStringLiteral("Match Columns"), QStringLiteral("ColumnMatchPage"));
    // Fields the export already names are fixed; the rest can be chosen.
    QComboBox* testId = chooser(QStringLiteral("Test ID"));
    EXPECT_FALSE(testId->isEnabled());
    EXPECT_EQ(testId->currentText(), "Test ID");
    EXPECT_EQ(chooser(QStringLiteral("Room"))->currentText(), "Room");
    QComboBox* operatorBox = chooser(QStringLiteral("Operator"));
    EXPECT_TRUE(operatorBox->isEnabled());
    EXPECT_EQ(operatorBox->currentText(), "None");
    // Only the columns nothing reads yet are offered.
    EXPECT_EQ(operatorBox->count(), 2);
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    EXPECT_EQ(testing::readFile(merged()), known);  // nothing matched, nothing rewritten
}

// The drop-downs of the screen as a screen reader finds them: the label that labels each
// (on Linux a drop-down's own name is its current text), its value, and whether it is fixed.
QStringList accessibleChoosers(QWidget* page) {
    QStringList out;
    // A lambda cannot name itself, so it is held in a std::function and captured by reference in
    // order to call itself for the children.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node) return;
        if (node->role() == QAccessible::ComboBox) {
            QString label;
            for (const auto& [other, relation] : node->relations(QAccessible::Label)) {
                // Only the first label with a name is kept, should a drop-down have several.
                if (label.isEmpty()) label = other->text(QAccessible::Name);
            }
            out.append(label + " = " + node->text(QAccessible::Value) +
                       (node->state().disabled ? " (fixed)" : ""));
            // Stops at the drop-down, so the parts inside it are not walked as well.
            return;
        }
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(page));
    return out;
}

TEST_F(ColumnMatchPageTest, AnExportWithSomeKnownColumnsOpensTheScreenSetToTheGuesses) {
    // "Tag ID" and "Result" are headings the app reads, but most of the others are not, so
    // "Continue" opens the match screen, unlike the export with one unknown column.
    const QByteArray partial =
        "Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Test Date,"
        "Retest Interval,Engineer,Failure Reason,Result,Visual\n"
        "T1,Kettle,Breville,Main,Kitchen,05/03/2024,12,Ann Lee,,Pass,ok\n"
        "T2,Heater,Dimplex,Main,Office,05/03/2024,24,Ann Lee,Cracked plug,Fail,ok\n";
    const QString path = file(QStringLiteral("partial.csv"), partial);
    pickAndPress({path}, QStringLiteral("Continue"), QStringLiteral("ColumnMatchPage"));
    // "Retest Interval" is taken for the period and not for the retest date. Test ID stays at None
    // although a tag column is there.
    EXPECT_EQ(
        accessibleChoosers(navigator()->top()),
        QStringList({"Test ID = None", "Tag ID = Tag ID (fixed)", "Date = Test Date",
                     "Period = Retest Interval", "Site = None", "Building = Building Name",
                     "Room = Room Name", "Appliance = Equipment Description",
                     "Brand = Manufacturer", "Result = Result (fixed)",
                     "Fail Reason = Failure Reason", "Retest Date = None", "Operator = Engineer"}));
    // The first row has no failure reason, so the only sample comes from the second.
    EXPECT_EQ(chooser(QStringLiteral("Fail Reason"))->accessibleDescription(), "Cracked plug");

    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    // The matched columns move to the front under their new headings. Those already known, and the
    // one nothing reads, follow with their names and order unchanged. The two commas after
    // Breville enclose the empty failure reason of the first row.
    EXPECT_TRUE(testing::readFile(merged()).startsWith(
        "Date,Period,Building,Room,Appliance,Brand/Make,"
        "Fail Reason/Repair Note,Tester Name,Tag ID,Result,Visual\n"
        "05/03/2024,12,Main,Kitchen,Kettle,Breville,,Ann Lee,T1,Pass,ok\n"))
        << testing::readFile(merged()).toStdString();
    // The file was rewritten this time, but "Visual" was matched to no field, so the message still
    // names it.
    EXPECT_EQ(message(), path + ": column \"Visual\" is not read");
}

}  // namespace
}  // namespace qr
