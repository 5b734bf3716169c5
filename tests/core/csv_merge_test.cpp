#include "core/csv_merge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

class MergeTest : public testing::IsolatedTest {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        QString path = tempPath(name);
        testing::writeFile(path, bytes);
        return path;
    }
};

TEST_F(MergeTest, TableOfMerges) {
    QString a = file("a.csv", "H1,H2\r\n1,2\r\n\r\n1,2\r\n");
    QString b = file("b.csv", "X,Y\n3,4\n");
    QString empty = file("empty.csv", "");
    QString cr = file("cr.csv", "H\r5\r6");
    struct Case {
        QStringList paths;
        QByteArray expected;
    };
    const Case cases[] = {
        {{a, b}, "H1,H2\n1,2\n\n1,2\n3,4"},
        {{b, b}, "X,Y\n3,4\n3,4"},
        {{empty, b}, "X,Y\n3,4"},
        {{tempPath("gone.csv"), cr, a}, "H\n5\n6\n1,2\n\n1,2"},
        {{empty}, ""},
        {{tempPath("gone.csv")}, ""},
    };
    for (const Case& c : cases) {
        QString merged = mergeCsvFiles(c.paths);
        EXPECT_EQ(merged, docs() + "/merged.csv");
        EXPECT_EQ(testing::readFile(merged), c.expected) << c.paths.join(' ').toStdString();
    }
}

TEST_F(MergeTest, AGivenFolderTakesThePlaceOfTheDocumentsFolder) {
    QString b = file("b.csv", "X,Y\n3,4\n");
    ASSERT_TRUE(QDir().mkpath(tempPath("job")));
    EXPECT_EQ(mergeCsvFiles({b}, tempPath("job")), tempPath("job/merged.csv"));
    EXPECT_EQ(testing::readFile(tempPath("job/merged.csv")), QByteArray("X,Y\n3,4"));
    EXPECT_FALSE(QFile::exists(docs() + "/merged.csv"));
}

TEST_F(MergeTest, EmptyListWritesNothing) {
    EXPECT_EQ(mergeCsvFiles({}), "");
    EXPECT_FALSE(QFile::exists(docs() + "/merged.csv"));
}

TEST_F(MergeTest, BadFileStopsTheMergeAndKeepsTheEarlierMergedFile) {
    QString good = file("good.csv", "H\n1\n");
    QString merged = mergeCsvFiles({good});
    QString bad = file("bad.csv", "H\n\xFF\xFE\n");
    try {
        mergeCsvFiles({good, bad});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), bad);
        EXPECT_TRUE(e.message().contains("line 2")) << e.message().toStdString();
    }
    EXPECT_EQ(testing::readFile(merged), QByteArray("H\n1"));
}

}  // namespace
}  // namespace qr
