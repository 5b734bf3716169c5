#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include "core/csv/csv_parser.h"
#include "core/locations/location_editor_controller.h"
#include "core/records/appliance.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

using Entries = QList<std::pair<QString, QString>>;
using C = LocationEditorController;

QString firstOf(const Row& row, const QStringList& keys) {
    for (const QString& k : keys)
        if (row.contains(k)) return row.value(k);
    return QString();
}
const QStringList siteK{"Site", "site"}, buildingK{"Building", "building"}, roomK{"Room", "room"};
const QStringList testerK{"Tester Name", "testername", "Users", "users", "User", "user"};

QString testerOf(const Row& row) {
    QString tester;
    for (int col = 0; col < 3 && tester.isEmpty(); ++col) {
        tester = firstOf(row, {testerK[2 * col], testerK[2 * col + 1]}).trimmed();
    }
    return tester;
}

// Which entry each row stands for, found the plain way: every entry's key against every row's
// text, as the rows are when the drafts have just been built.
struct ScannedOwners {
    QList<int> site, building, room, tester, roomBuilding;
};
ScannedOwners ownersByScanning(const C& c) {
    ScannedOwners o;
    for (const Row& row : *c.rows) {
        const QString b = C::normalize(firstOf(row, buildingK));
        o.site.append(c.siteKeys.indexOf(C::normalize(firstOf(row, siteK))));
        o.building.append(c.buildingKeys.indexOf(b));
        int room = -1;
        for (qsizetype e = 0; e < c.rooms.size() && room < 0; ++e) {
            if (c.rooms[e].buildingKey == b &&
                c.rooms[e].roomKey == C::normalize(firstOf(row, roomK)))
                room = int(e);
        }
        o.room.append(room);
        const QString tester = testerOf(row);
        o.tester.append(tester.isEmpty() ? -1 : c.testerKeys.indexOf(C::normalize(tester)));
    }
    for (const RoomEntry& e : c.rooms) o.roomBuilding.append(c.buildingKeys.indexOf(e.buildingKey));
    return o;
}

// The edits applied the plain way: every row gets the texts of the entries it stands for. The
// controller must give the same rows and drafts.
void applyByScanning(C& c, const ScannedOwners& o) {
    for (QString& text : c.sites) text = C::toDisplay(text);
    for (QString& text : c.buildings) text = C::toDisplay(text);
    for (RoomEntry& e : c.rooms) e.room = C::toDisplay(e.room);
    for (QString& text : c.testers) text = C::toDisplay(text);
    for (qsizetype r = 0; r < c.rows->size(); ++r) {
        Row& row = (*c.rows)[r];
        if (o.site[r] >= 0) {
            row.set("Site", c.sites[o.site[r]]);
            row.set("site", c.sites[o.site[r]]);
        }
        if (o.building[r] >= 0) {
            row.set("Building", c.buildings[o.building[r]]);
            row.set("building", c.buildings[o.building[r]]);
        }
        if (o.room[r] >= 0) {
            row.set("Room", c.rooms[o.room[r]].room);
            row.set("room", c.rooms[o.room[r]].room);
        }
        if (o.tester[r] >= 0) {
            for (const QString& k : testerK) row.set(k, c.testers[o.tester[r]]);
        }
    }
    for (qsizetype i = 0; i < c.sites.size(); ++i) c.siteKeys[i] = C::normalize(c.sites[i]);
    for (qsizetype i = 0; i < c.buildings.size(); ++i)
        c.buildingKeys[i] = C::normalize(c.buildings[i]);
    for (qsizetype e = 0; e < c.rooms.size(); ++e) {
        RoomEntry& entry = c.rooms[e];
        entry.roomKey = C::normalize(entry.room);
        if (o.roomBuilding[e] >= 0) {
            entry.building = c.buildings[o.roomBuilding[e]];
            entry.buildingKey = c.buildingKeys[o.roomBuilding[e]];
        }
    }
    for (qsizetype j = 0; j < c.testers.size(); ++j) c.testerKeys[j] = C::normalize(c.testers[j]);
    c.ensureBuildingAndRoom();
}

class CorrectedCsvTest : public testing::IsolatedTest {
protected:
    C fromCsv(const QByteArray& csv, const QString& name = "merged.csv") {
        QString path = docs() + "/" + name;
        QDir().mkpath(docs());
        testing::writeFile(path, csv);
        return C(path, std::make_shared<Rows>(CsvParser::parseCsv(path)));
    }
    void expectSameDrafts(const C& a, const C& b) {
        EXPECT_EQ(a.sites, b.sites);
        EXPECT_EQ(a.siteKeys, b.siteKeys);
        EXPECT_EQ(a.buildings, b.buildings);
        EXPECT_EQ(a.buildingKeys, b.buildingKeys);
        EXPECT_EQ(a.rooms, b.rooms);
        EXPECT_EQ(a.testers, b.testers);
        EXPECT_EQ(a.testerKeys, b.testerKeys);
    }
};

TEST_F(CorrectedCsvTest, FileLayoutNameAndQuoting) {
    C c = fromCsv("Test ID,Building,Room\n012,Main Block,kitchen\n");
    QString path = c.applyEditsAndSaveCorrectedCsv();
    EXPECT_EQ(path, docs() + "/merged_corrected.csv");
    EXPECT_EQ(testing::readFile(path),
              QByteArray("testid,Test ID,building,Building,room,Room\n"
                         "\"12\",\"12\",\"MAIN BLOCK\",\"MAIN BLOCK\",\"KITCHEN\",\"KITCHEN\"\n"));
}

TEST_F(CorrectedCsvTest, OutputFolderTakesThePlaceOfTheDocumentsFolder) {
    C c = fromCsv("Test ID,Building,Room\n1,Main Block,kitchen\n");
    ASSERT_TRUE(QDir().mkpath(tempPath("job")));
    c.outputFolder = tempPath("job");
    EXPECT_EQ(c.applyEditsAndSaveCorrectedCsv(), tempPath("job/merged_corrected.csv"));
    EXPECT_TRUE(QFile::exists(tempPath("job/merged_corrected.csv")));
    EXPECT_FALSE(QFile::exists(docs() + "/merged_corrected.csv"));
}

TEST_F(CorrectedCsvTest, NoRowsGiveASingleLineFeed) {
    C c = fromCsv("Test ID\n");
    EXPECT_EQ(testing::readFile(c.applyEditsAndSaveCorrectedCsv()), QByteArray("\n"));
}

TEST_F(CorrectedCsvTest, TheTesterIsEditedInTheColumnTheRecordsRead) {
    struct Case {
        QByteArray header;  // a test ID and the tester
        QStringList testers;
        bool emptyFirst = false;  // the column after the test ID is empty in every row
    };
    const Case cases[] = {
        {"Test ID,Operator Name", {"ANN LEE", "BO CHAN"}},
        {"Test ID,Tested By", {"ANN LEE", "BO CHAN"}},
        {"Test ID,TESTER", {"ANN LEE", "BO CHAN"}},
        {"Test ID,Tester Name", {"ANN LEE", "BO CHAN"}},
        {"Test ID,User", {"ANN LEE", "BO CHAN"}},
        // The location editor's own columns come first, as they always have.
        // The third row, without a user, is listed by the tester that the records read.
        {"Test ID,Users,Operator Name", {"ANN LEE", "BO CHAN", "SOMEONE ELSE"}},
        // An empty tester column does not hide the one the records read.
        {"Test ID,Tester Name,Operator Name", {"ANN LEE", "BO CHAN"}, true},
        {"Test ID,Users,Tested By", {"ANN LEE", "BO CHAN"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const QByteArray first = c.emptyFirst ? "," : "";
        const QByteArray last = c.header.count(',') == 2 && !c.emptyFirst ? ",Someone Else" : "";
        C controller = fromCsv(c.header + "\n1," + first + "ann lee" + last + "\n2," + first +
                               "Bo Chan" + last + "\n3," + first + last + "\n");
        EXPECT_EQ(controller.testers, c.testers);
        controller.testers[0] = "Ann Leigh";  // the user corrects a spelling
        const QString path = controller.applyEditsAndSaveCorrectedCsv();
        // Every report reads the correction, from the rows and from the corrected CSV.
        for (const Rows& rows : {*controller.rows, CsvParser::parseCsv(path)}) {
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ(Appliance::fromMap(rows[0]).operatorName, "ANN LEIGH");
            EXPECT_EQ(Appliance::fromMap(rows[1]).operatorName, "BO CHAN");
        }
        C again = fromCsv(testing::readFile(path), "again.csv");
        QStringList corrected = c.testers;
        corrected[0] = "ANN LEIGH";
        EXPECT_EQ(again.testers, corrected);
    }
}

TEST(CorrectedFileName, EveryDotCsvIsReplaced) {
    EXPECT_EQ(C::correctedFileName("/home/a/Documents/merged.csv"), "merged_corrected.csv");
    EXPECT_EQ(C::correctedFileName("a.csv.csv"), "a_corrected.csv_corrected.csv");
    EXPECT_EQ(C::correctedFileName("export.CSV"), "export.CSV");
    EXPECT_EQ(C::correctedFileName("plain"), "plain");
}

TEST_F(CorrectedCsvTest, BuildingRenameCarriesToItsRoomsAndEmptiedFieldsGetDefaults) {
    C c = fromCsv(
        "Building,Room,Tester Name\n"
        "Block A,Kitchen,Jo\nBlock B,Kitchen,Jo\nBlock B,Hall,\n");
    ASSERT_EQ(c.buildings, (QStringList{"BLOCK A", "BLOCK B"}));
    c.buildings[0] = " east  wing ";
    c.buildings[1] = "";  // cleared
    // rooms: BLOCK A KITCHEN, BLOCK B HALL, BLOCK B KITCHEN
    c.rooms[2].room = "scullery";
    c.applyEditsAndSaveCorrectedCsv();
    EXPECT_EQ(c.rooms[0].building, "EAST WING");
    EXPECT_EQ(c.rooms[0].buildingKey, "east wing");
    EXPECT_EQ(c.rooms[1].buildingKey, "");
    const Rows& rows = *c.rows;
    EXPECT_EQ(rows[0].value("building"), "EAST WING");
    EXPECT_EQ(rows[0].value("room"), "KITCHEN");  // same room name in another building untouched
    EXPECT_EQ(rows[1].value("Building"), "NO BUILDING");
    EXPECT_EQ(rows[1].value("Room"), "SCULLERY");
    EXPECT_EQ(rows[2].value("room"), "HALL");
    // Tester columns the first row lacked are appended after its existing keys.
    EXPECT_EQ(rows[0].keys(), (QList<QString>{"building", "Building", "room", "Room", "testername",
                                              "Tester Name", "Users", "users", "User", "user"}));
    EXPECT_EQ(rows[0].value("user"), "JO");
    EXPECT_FALSE(rows[2].contains("Users"));  // no tester: not matched
}

TEST_F(CorrectedCsvTest, RoomEditedTwiceEndsWithTheSecondText) {
    C c = fromCsv("Building,Room\nA,Hall\n");
    c.rooms[0].room = "Lobby";
    c.applyEditsAndSaveCorrectedCsv();
    c.rooms[0].room = "Foyer";
    QString path = c.applyEditsAndSaveCorrectedCsv();
    Rows back = CsvParser::parseCsv(path);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].value("Room"), "FOYER");
}

TEST_F(CorrectedCsvTest, NoSiteColumnGivesNoSiteColumns) {
    C c = fromCsv("Building\nA\n");
    QString text = testing::readFile(c.applyEditsAndSaveCorrectedCsv());
    EXPECT_FALSE(text.contains("site", Qt::CaseInsensitive));
}

TEST_F(CorrectedCsvTest, TypedQuotesAndCommasReadBackAsOneField) {
    C c = fromCsv("Site,Building,Room,Test ID,Tester Name\nS,A,Hall,1,Ann\n");
    c.sites[0] = "Bob's \"Big\" Site";  // stands bare: its quotes read back as written
    c.buildings[0] = "\"Old\" Block";   // would open a quote: the typed-quote mark
    c.rooms[0].room = "Hall, East";
    c.testers[0] = "Ann \"Sparky\", Jones";  // a quote and a comma: the mark, and no comma
    Rows back = CsvParser::parseCsv(c.applyEditsAndSaveCorrectedCsv());
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].value("Site"), QString("BOB'S \"BIG\" SITE"));
    EXPECT_EQ(back[0].value("Building"), QString("\u201DOLD\u201D BLOCK"));
    EXPECT_EQ(back[0].value("room"), "HALL EAST");  // the reader drops commas
    EXPECT_EQ(back[0].value("Tester Name"), QString("ANN \u201DSPARKY\u201D JONES"));
    EXPECT_EQ(back[0].value("testid"), "1");  // later columns stay in place
}

TEST_F(CorrectedCsvTest, HeaderWithACommaStaysOneColumn) {
    C c = fromCsv("\"Result, final\",Room\nPass,Hall\n");
    Rows back = CsvParser::parseCsv(c.applyEditsAndSaveCorrectedCsv());
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].value("Result, final"), "Pass");
    EXPECT_EQ(back[0].value("room"), "HALL");
}

TEST_F(CorrectedCsvTest, RoundTripGivesTheSameDrafts) {
    C c = fromCsv(
        "Site,Building,Room,Users,Appliance\n"
        "s1, block  a ,Kitchen,ann,Kettle\n"
        "S1,Block A,kitchen,ANN ,Toaster\n"
        ",,hall,,\"PC, Monitor\"\n"
        "s2,Block B,,bob,Fan\n");
    c.buildings[0] = "Block A1";
    QString path = c.applyEditsAndSaveCorrectedCsv();
    C again(path, std::make_shared<Rows>(CsvParser::parseCsv(path)));
    expectSameDrafts(c, again);
    ASSERT_EQ(again.rows->size(), c.rows->size());
    // Every value comes back under its key (the reader puts normalised keys first, and a row
    // that lacked a column of the first row now holds it empty).
    for (qsizetype i = 0; i < c.rows->size(); ++i) {
        for (const auto& [key, value] : (*c.rows)[i].entries()) {
            EXPECT_EQ((*again.rows)[i].value(key), value)
                << "row " << i << " key " << key.toStdString();
        }
    }
}

TEST_F(CorrectedCsvTest, WriteFailureIsAnErrorNamingTheFile) {
    C c = fromCsv("Building\nA\n");
    QDir().mkpath(docs() + "/merged_corrected.csv");  // a folder in the file's place
    try {
        c.applyEditsAndSaveCorrectedCsv();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), docs() + "/merged_corrected.csv");
    }
}

// A job with colliding spellings and random edits (which merge entries and part them again):
// the save must agree with the plain scan, row for row and draft for draft, over several
// saves.
TEST_F(CorrectedCsvTest, IndexedSaveMatchesPlainScanOnRandomJobs) {
    QRandomGenerator rng(12345);
    const QStringList b{"Block A", " block  a", "BLOCK B", "b", "", "Annex"};
    const QStringList r{"Kitchen", "KITCHEN ", "Hall", "", "Office 1", "office  1"};
    const QStringList s{"Main", "main ", "", "Other"};
    const QStringList t{"Ann", "ann", "", "Bob"};
    auto pick = [&](const QStringList& l) { return l[rng.bounded(int(l.size()))]; };
    for (int round = 0; round < 20; ++round) {
        QByteArray csv = "Site,Building,Room,Tester Name,Users,User\n";
        for (int i = 0; i < 60; ++i) {
            csv += QStringList{pick(s), pick(b), pick(r), pick(t), pick(t), pick(t)}
                       .join(',')
                       .toUtf8() +
                   "\n";
        }
        C fast = fromCsv(csv);
        C slow = fromCsv(csv);
        const ScannedOwners owners = ownersByScanning(slow);
        for (int save = 0; save < 3; ++save) {
            const QStringList names{"Main", "Annex", "X", "", "kitchen", "Hall", "ann", "b"};
            // The same random edits on both.
            QList<int> picks;
            for (int k = 0; k < 8; ++k) picks.append(rng.bounded(100));
            auto edit = [&](C& c) {
                int k = 0;
                for (QString& x : c.sites) x = picks[k++ % 8] < 40 ? names[picks[k % 8] % 8] : x;
                for (QString& x : c.buildings)
                    x = picks[k++ % 8] < 40 ? names[picks[k % 8] % 8] : x;
                for (RoomEntry& e : c.rooms)
                    e.room = picks[k++ % 8] < 40 ? names[picks[k % 8] % 8] : e.room;
                for (QString& x : c.testers) x = picks[k++ % 8] < 40 ? names[picks[k % 8] % 8] : x;
            };
            edit(fast);
            edit(slow);
            fast.applyEditsAndSaveCorrectedCsv();
            applyByScanning(slow, owners);
            expectSameDrafts(fast, slow);
            ASSERT_EQ(*fast.rows, *slow.rows) << "round " << round << " save " << save;
        }
    }
}

// A large job's text is made in two halves side by side: it must be the header and then every
// row's line in row order, as each row alone gives it, even where rows differ in their keys.
TEST(CorrectedCsvText, ALargeJobIsEveryRowsLineInOrder) {
    Rows rows;
    for (int i = 0; i < 30001; ++i) {
        Row row = Row::fromEntries({{"testid", QString::number(i)},
                                    {"Test ID", QString::number(i)},
                                    {"room", i % 3 ? "Hall" : "Caf\u00e9 \"1\""}});
        if (i % 7 == 0) row.set("building", QStringLiteral("B%1").arg(i));  // its own key table
        rows.append(row);
    }
    const QByteArray text = C::correctedCsvText(rows);
    const QByteArray header = text.left(text.indexOf('\n') + 1);
    EXPECT_EQ(header, QByteArray("testid,Test ID,room,building\n"));
    QByteArray expected = header;
    for (const Row& row : rows) {
        Rows alone{rows.first(), row};  // the first row sets the header, as above
        const QByteArray two = C::correctedCsvText(alone);
        expected += two.mid(two.indexOf('\n', header.size()) + 1);
    }
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

}  // namespace
}  // namespace qr
