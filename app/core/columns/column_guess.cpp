/*
 * Turns the headings of an unfamiliar export into a Match, without looking at the data below them.
 * A heading is first compared as a whole, in compact form, with fixed name lists; failing that, it
 * is split into words and tested against an ordered chain of rules. Both ways give a Guess with a
 * strength, and the strengths share one scale: whole names score 89 to 100, words 40 to 70.
 * `guessMatch` gathers the guesses of the columns still open, sorts them and hands out fields
 * greedily, so a change to one strength can move other columns too.
 */
#include "core/columns/column_guess.h"

#include <QSet>
#include <algorithm>

namespace qr::columns {

namespace {

int at(Field field) {
    return static_cast<int>(field);
}

// Names seen in other packages' exports, most telling first. A name that the record already
// reads (such as "site") is left out, since such a column is never matched.
const std::array<QStringList, kFieldCount>& wholeNames() {
    // Entries must be in compact form, or `guessesFor` cannot find them. Position costs strength:
    // "assetid" scores 100, "asset" 99 and "id" 98. The longest list has 12 names, so the lowest
    // score is 89; a list of more than 30 would reach down to the 70 of the strongest word rule.
    static const std::array<QStringList, kFieldCount> names = [] {
        std::array<QStringList, kFieldCount> n;
        n[at(Field::TestId)] = {"assetid",     "asset",  "id",         "assetno",
                                "assetnumber", "itemid", "itemno",     "itemnumber",
                                "equipmentid", "testno", "testnumber", "assetcode"};
        n[at(Field::TagId)] = {"tag", "tagno", "tagnumber", "assettag"};
        n[at(Field::Date)] = {"testdate",   "lastfulltestdate", "lasttest",      "lasttestdate",
                              "dateoftest", "tested",           "inspectiondate"};
        n[at(Field::Period)] = {"retestmonths", "retestperiod", "interval",      "retestinterval",
                                "testinterval", "frequency",    "testfrequency", "periodmonths"};
        n[at(Field::Site)] = {"sitename", "premises", "sitelocation"};
        n[at(Field::Building)] = {"buildingname", "block"};
        n[at(Field::Room)] = {"locationname", "roomname", "roomno",
                              "location",     "area",     "department"};
        n[at(Field::Appliance)] = {
            "assetdescription", "description",          "item",
            "itemdescription",  "appliancename",        "appliancedescription",
            "equipment",        "equipmentdescription", "assetname"};
        n[at(Field::Brand)] = {"assetmake", "make", "manufacturer", "brandname", "makemodel"};
        // A bare "Status" is left to the words: it is often whether the item is in service.
        n[at(Field::Result)] = {"passfail",    "testresult", "overallresult",
                                "testoutcome", "teststatus", "outcome"};
        n[at(Field::FailReason)] = {"notes",      "testnotes",     "comments",
                                    "failreason", "failurereason", "remarks",
                                    "comment",    "note",          "faultdescription"};
        n[at(Field::RetestDate)] = {"nexttest",    "duedate",   "nextdue",        "nexttestdue",
                                    "nextduedate", "retestdue", "nexttestduedate"};
        n[at(Field::Operator)] = {"person",   "engineer",     "inspector",     "technician",
                                  "operator", "engineername", "inspectorname", "inspectedby"};
        return n;
    }();
    return names;
}

// Above any reading of words.
constexpr int kWholeName = 100;

using Words = QSet<QString>;

// Compares whole words, not parts of them: "no" is not found in "notes".
bool any(const Words& words, std::initializer_list<const char*> wanted) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](const char* w) { return words.contains(QLatin1String(w)); });
}

// True when every word is one of `allowed`.
bool only(const Words& words, std::initializer_list<const char*> allowed) {
    // An empty set would pass this test; `guessesByWords` returns before it can get here with one.
    return std::all_of(words.begin(), words.end(), [&](const QString& w) {
        return std::any_of(allowed.begin(), allowed.end(),
                           [&](const char* a) { return w == QLatin1String(a); });
    });
}

QList<Guess> guessesByWords(const Words& w) {
    if (w.isEmpty()) return {};
    // The order of the rules matters, since the first one met returns. "Retest Period" has to stop
    // here, or the word "retest" would make it a Retest Date below.
    if (any(w, {"interval", "period", "frequency", "freq", "months", "month"})) {
        return {{Field::Period, 70}};
    }
    // Comes before the result rule, so that "Reason for Fail" is a reason and not a Result on
    // account of "fail".
    if (any(w, {"note", "notes", "comment", "comments", "reason", "reasons", "remark", "remarks",
                "fault", "faults", "failure", "failures", "defect", "defects", "repair",
                "observation", "observations"})) {
        return {{Field::FailReason, 68}};
    }
    // "due" and "retest" are in both lists, so either word alone meets the rule. "Next Inspection
    // Date" also fits the Date rule below and has to be caught first.
    if ((any(w, {"next", "due", "retest", "expiry", "expires"}) &&
         any(w, {"date", "test", "inspection", "due", "retest"}))) {
        return {{Field::RetestDate, 66}};
    }
    // "Last Tested" passes the second half. "Tested By" does not, because "by" is outside the
    // allowed words, and goes on to the Operator rule.
    if ((any(w, {"date", "dated"}) &&
         any(w, {"test", "tested", "testing", "inspection", "inspected", "pat"})) ||
        (any(w, {"tested", "inspected"}) &&
         only(w, {"last", "when", "on", "tested", "inspected"}))) {
        return {{Field::Date, 64}};
    }
    if (any(w, {"by", "tester", "testers", "engineer", "engineers", "inspector", "technician",
                "initials", "operator", "user", "username", "person", "electrician"})) {
        return {{Field::Operator, 62}};
    }
    // One unlisted word is enough to refuse an ID: "Serial No" fails on "serial", and "Room
    // Number" fails on "room" and goes on to the Room rule.
    if (any(w, {"id", "no", "nr", "num", "number", "ref", "reference", "barcode"}) &&
        only(w, {"id", "no", "nr", "num", "number", "ref", "reference", "barcode", "asset", "item",
                 "tag", "test", "equipment", "appliance", "label", "pat"})) {
        // The weaker second guess gives the column somewhere to go when a stronger column takes
        // the first field.
        if (any(w, {"tag", "barcode", "label"})) return {{Field::TagId, 60}, {Field::TestId, 40}};
        return {{Field::TestId, 60}, {Field::TagId, 40}};
    }
    if (any(w, {"result", "results", "outcome", "verdict", "pass", "fail", "status"})) {
        // A reading or another check has a result of its own; an item has a status of its own.
        if (any(w, {"earth",      "bond",    "insulation", "ir",        "polarity",   "leakage",
                    "rcd",        "visual",  "load",       "touch",     "continuity", "functional",
                    "substitute", "current", "power",      "microwave", "class",      "asset",
                    "equipment",  "item",    "appliance",  "service"})) {
            // Returning here also keeps the heading from the later rules; otherwise "Visual Result
            // Location" would be taken for a Room.
            return {};
        }
        if (any(w, {"test", "overall", "final", "pat", "inspection"})) {
            return {{Field::Result, 58}};
        }
        if (any(w, {"result", "results", "outcome", "verdict", "pass", "fail"})) {
            return {{Field::Result, 56}};
        }
        if (w.size() == 1) return {{Field::Result, 50}};  // "Status" alone
        return {};
    }
    // The Room strengths fall from 58 to 54 so that one column wins when several qualify: "Sub
    // Location" at 57 beats "Location Code" at 55.
    if (any(w, {"room", "rooms"})) return {{Field::Room, 58}};
    if (any(w, {"sublocation"}) || (any(w, {"sub"}) && any(w, {"location"}))) {
        return {{Field::Room, 57}};
    }
    if (any(w, {"area"})) return {{Field::Room, 56}};
    if (any(w, {"location", "loc"})) return {{Field::Room, 55}};
    if (any(w, {"department", "dept"})) return {{Field::Room, 54}};
    if (any(w, {"building", "block", "bldg"})) return {{Field::Building, 56}};
    if (any(w, {"make", "manufacturer", "manufacture", "brand", "mfr", "maker"})) {
        return {{Field::Brand, 56}};
    }
    // The excluded words keep out headings that describe something other than the item: "Equipment
    // Type" is an Appliance, "Test Type" is not.
    if (any(w, {"type", "description", "desc", "item", "equipment", "product"}) &&
        !any(w, {"test", "class", "fault", "fail", "result", "status", "location", "room",
                 "inspection", "id", "no", "number"})) {
        return {{Field::Appliance, 52}};
    }
    return {};
}

}  // namespace

const QStringList& guessedNames(Field field) {
    return wholeNames()[at(field)];
}

QStringList headingWords(QStringView heading) {
    QStringList words;
    QString word;
    auto flush = [&] {
        // Neighbouring separators call this with no word gathered, and must not add an empty one.
        if (word.isEmpty()) return;
        QString lower = word.toLower();
        // Joins "Re-Test" into one word, so that the rules need to know just "retest". "Re-Tested"
        // stays as two words.
        if (lower == QLatin1String("test") && !words.isEmpty() &&
            words.last() == QLatin1String("re")) {
            words.last() = QStringLiteral("retest");
        } else {
            words.append(lower);
        }
        word.clear();
    };
    for (qsizetype i = 0; i < heading.size(); ++i) {
        const QChar c = heading[i];
        if (!c.isLetterOrNumber()) {
            flush();
            continue;
        }
        // Splits "TestID" into "test" and "id". A run of capitals is not split, so "PATResult"
        // stays one word, "patresult".
        if (c.isUpper() && i > 0 && heading[i - 1].isLower()) flush();
        word.append(c);
    }
    // The last word has no separator after it to end it.
    flush();
    return words;
}

QList<Guess> guessesFor(QStringView heading) {
    const QString compact = compactName(heading);
    if (compact.isEmpty()) return {};
    for (Field field : allFields()) {
        const qsizetype index = guessedNames(field).indexOf(compact);
        // A whole name gives a single guess, with no second choice.
        if (index >= 0) return {{field, kWholeName - int(index)}};
    }
    const QStringList list = headingWords(heading);
    // The set drops word order and repeats, so the rules see just which words occur.
    return guessesByWords(Words(list.begin(), list.end()));
}

Match guessMatch(const ColumnSet& columns) {
    struct Candidate {
        int strength;
        int field;
        int column;
    };
    QList<Candidate> candidates;
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.readAsIs[column]) continue;
        for (const Guess& guess : guessesFor(columns.names[column])) {
            if (columns.holds(guess.field)) continue;
            candidates.append({guess.strength, at(guess.field), column});
        }
    }
    // Strength, then field, then column leaves no two candidates equal, so the result does not
    // depend on how the sort treats ties.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.strength != b.strength) return a.strength > b.strength;
        if (a.field != b.field) return a.field < b.field;
        return a.column < b.column;
    });
    Match match = emptyMatch();
    QList<bool> taken(columns.size(), false);
    for (const Candidate& c : candidates) {
        // Passing over a taken field or column is what brings second choices into play. With "Tag"
        // (Tag ID at 100) and "Barcode" (Tag ID at 60, Test ID at 40) both open, "Tag" takes Tag
        // ID and "Barcode" ends up as Test ID.
        if (match[c.field] >= 0 || taken[c.column]) continue;
        match[c.field] = c.column;
        taken[c.column] = true;
    }
    return match;
}

}  // namespace qr::columns
