/*
 * Checks the warnings about characters that the reports' fonts cannot print. CSV bytes are parsed
 * to rows, RowPlaces turns row positions back into file and line, and unprintableCharacters() asks
 * the given predicate about the characters and builds the messages. The predicate is passed in, so
 * no real font is needed.
 */
#include "core/job/unprintable_characters.h"

#include <gtest/gtest.h>

#include "core/csv/csv_parser.h"

namespace qr::job {
namespace {

// Stands for the reports' fonts: nothing from the emoji planes on.
bool printableHere(char32_t c) {
    return c < 0x1F000;
}

TEST(UnprintableCharactersTest, EachCharacterNoFontHasIsNamedWithWhereItStands) {
    const QByteArray csv =
        "Test ID,Appliance,Room,Notes\n"
        "1,Kettle,Kitchen,\xF0\x9F\xA6\x98 not printed\n"  // line 2: a column no report reads
        "2,Extension lead \xF0\x9F\xA6\x98,Office \xE5\x8C\x97,\n"  // line 3
        "3,Łódź \xF0\x9F\xA6\x98,Hall,\n"                           // line 4
        "4,Toaster,Lab \xF0\x9F\x98\x80,\n";                        // line 5
    CsvParser::Details details;
    const Rows rows = CsvParser::parseCsvBytes(csv, QStringLiteral("odd.csv"), &details);
    const RowPlaces places({QStringLiteral("odd.csv")}, LineOrigins(), details.rowLines);
    const QList<Finding> findings = unprintableCharacters(rows, places, printableHere);
    // The four emoji give two findings: the one in Notes is left out, and the two kangaroos under
    // Appliance are merged. The Chinese character in "Office" lies below 0x1F000 and counts as
    // printable.
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].rows, 1);
    EXPECT_EQ(findings[1].rows, 2);
    EXPECT_EQ(
        findings[0].text,
        QStringLiteral("odd.csv: line 5, column \"Room\": \"Lab 😀\" holds 😀 (U+1F600), which "
                       "no font of the reports has; it prints as \"\uFFFD\" (1 row: line 5)"));
    EXPECT_EQ(
        findings[1].text,
        QStringLiteral("odd.csv: line 3, column \"Appliance\": \"Extension lead 🦘\" holds 🦘 "
                       "(U+1F998), which no font of the reports has; it prints as \"\uFFFD\" "
                       "(2 rows: lines 3, 4)"));
}

TEST(UnprintableCharactersTest, NothingToSayWithoutACheckOrWhenAllPrints) {
    const Rows rows = CsvParser::parseCsvBytes("Test ID,Appliance\n1,Whang\xC4\x81rei\n",
                                               QStringLiteral("a.csv"));
    const RowPlaces places({QStringLiteral("a.csv")}, LineOrigins(), {});
    EXPECT_TRUE(unprintableCharacters(rows, places, printableHere).isEmpty());
    // An empty function means there is no font check to ask, which gives no findings rather than a
    // failed call.
    EXPECT_TRUE(unprintableCharacters(rows, places, {}).isEmpty());
}

}  // namespace
}  // namespace qr::job
