/*
 * Looks through a job's rows for values that the reports would misread or leave out, and words
 * each as a finding. dateOrdersOf settles, file by file, whether slash dates are month first; its
 * result goes into the input of checkRows, which reads dates by it. checkRows passes over the
 * rows, in two halves for a large job, and gathers sightings in maps by file and column. It then
 * adds what the export notes and the duplicate list report, sorts by file and kind, and drops
 * repeated texts. Column lookups are planned once per key table.
 */
#include "core/job/data_check.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <map>

#include "core/csv/csv_dialect.h"
#include "core/csv/row_columns.h"
#include "core/job/unprintable_characters.h"
#include "core/locations/location_text.h"
#include "core/side_by_side.h"
#include "core/text_rules.h"

namespace qr::job {

namespace {

using csv::LineSample;
using csv::Sightings;

// The name a value slot's column is written with: the last key that reads the slot, which is
// the header as written (the normalised key comes first).
QString columnNameOf(const KeyTable& table, int slot) {
    QString name;
    for (qsizetype k = 0; k < table.size(); ++k) {
        if (table.slotOf(k) == slot) name = table.key(k);
    }
    // Only findings name the column; its control characters are shown as they are in values.
    return visibleText(text::trimmed(name));
}

QString quoted(const QString& value) {
    return quotedValue(value);
}

QString rowsWord(qsizetype count) {
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

// "line 5: "N/A", line 9: "13.05"" and "…" when there were more.
QString samplesOf(const Sightings& s, const std::function<QString(const LineSample&)>& shown) {
    QStringList parts;
    for (const LineSample& sample : s.first) parts.append(shown(sample));
    if (s.count > s.first.size()) parts.append(QStringLiteral("\u2026"));
    return parts.join(QStringLiteral(", "));
}

// The value goes in last, so a %1 or %2 inside it is not taken for a place to fill.
QString lineAndValue(const LineSample& s) {
    return QStringLiteral("line %1: %2").arg(s.line).arg(quoted(s.value));
}

// ---- Date orders ----

struct FileDates {
    // A first part above 12 cannot be a month, so one such date keeps the whole file day first.
    bool firstAbove12 = false;
    // A second part above 12 cannot be a month either, which speaks for month first unless
    // firstAbove12 is set as well.
    bool middleAbove12 = false;
    LineSample shows;  // the first date that can only be month first
    QString column;
};

// ---- The row pass ----

// Which slots the check reads for rows of one key table.
struct TablePlan {
    // A slot stays -1 when the table has none of the field's keys, and the passes then skip that
    // field.
    int result = -1;
    int date = -1;
    int retest = -1;
    // Worked out once per table, since naming a slot walks all its keys. The names are also part
    // of the map keys in RowPass, so rows with different tables but equal column names are counted
    // together.
    QString resultColumn, dateColumn, retestColumn;
    // Fields read from the first present of several columns: the one read and one it hides.
    struct Hidden {
        QString field;
        // Both are slots: `read` is that of the first key the table holds, whether or not a row
        // has text there.
        int read;
        int hidden;
        QString readColumn, hiddenColumn;
    };
    std::vector<Hidden> hidden;

    explicit TablePlan(const KeyTable& table) {
        result = RowColumn::slotIn(table, Appliance::columnKeys(&Appliance::result));
        date = RowColumn::slotIn(table, Appliance::columnKeys(&Appliance::date));
        retest = RowColumn::slotIn(table, Appliance::columnKeys(&Appliance::retestDate));
        if (result >= 0) resultColumn = columnNameOf(table, result);
        if (date >= 0) dateColumn = columnNameOf(table, date);
        if (retest >= 0) retestColumn = columnNameOf(table, retest);
        // The phrases are set into the finding's text as they stand. A field left out of this list
        // gets no check for hidden columns.
        static const std::pair<const char*, QString Appliance::*> fields[] = {
            {"the test date", &Appliance::date},
            {"the period", &Appliance::period},
            {"the brand", &Appliance::brand},
            {"the fail reason", &Appliance::failReason},
            {"the re-test date", &Appliance::retestDate},
            {"the print message", &Appliance::printMessage},
            {"the leakage result", &Appliance::leakageResult},
            {"the operator", &Appliance::operatorName},
        };
        for (const auto& [name, field] : fields) {
            // Two keys on one slot are one column under two names, so neither hides the other. If
            // a field's keys lead to slots 4, 4 and 7, slot 4 is read and slot 7 is noted as
            // hidden by it.
            int read = -1;
            for (const QString& key : Appliance::columnKeys(field)) {
                const qsizetype index = table.indexOf(key);
                if (index < 0) continue;
                const int slot = table.slotOf(index);
                if (read < 0) {
                    read = slot;
                } else if (slot != read &&
                           std::none_of(hidden.begin(), hidden.end(),
                                        [&](const Hidden& h) { return h.hidden == slot; })) {
                    // A slot is noted once across all fields: the first field in the list that
                    // finds it hidden claims it, so the order of `fields` decides which phrase the
                    // finding uses.
                    hidden.push_back({QString::fromLatin1(name), read, slot,
                                      columnNameOf(table, read), columnNameOf(table, slot)});
                }
            }
        }
    }
};

// A place for sightings of one file and column.
struct Where {
    // Index of the file in the job's RowPlaces, which turns it back into a path when the finding
    // is worded.
    int file;
    QString column;
    friend bool operator<(const Where& a, const Where& b) {
        return std::tie(a.file, a.column) < std::tie(b.file, b.column);
    }
};

struct ResultValues {
    // Total over `byValue`; the finding reports this number even when it lists only some of the
    // values.
    qsizetype rows = 0;
    std::map<QString, Sightings> byValue;
};

struct DateSightings {
    Sightings unreadable;
    // A date may be counted here and under `unlikelyYear` too; an unreadable one is counted only
    // as unreadable.
    Sightings rolled;
    Sightings unlikelyYear;
};

// The years a test engineer's dates fall in: none before 1900, none far ahead. A date read
// outside them is most likely a year mistyped or one a program wrote in a form not meant
// (0024 for 2024).
struct LikelyYears {
    qint64 first = 1900;
    // The bound moves with the calendar: in 2030 it is 2080. checkRows makes one object for both
    // halves and for the texts, so the years named are those tested.
    qint64 last = QDate::currentDate().year() + 50;
    bool hold(qint64 year) const { return year >= first && year <= last; }
};

struct HiddenKey {
    int file;
    QString field, readColumn, hiddenColumn;
    // All four members take part: one left out would make std::map merge sightings that differ in
    // it alone.
    friend bool operator<(const HiddenKey& a, const HiddenKey& b) {
        return std::tie(a.file, a.field, a.readColumn, a.hiddenColumn) <
               std::tie(b.file, b.field, b.readColumn, b.hiddenColumn);
    }
};

// Only letter case is ignored: "PASS" is accepted, while "pass " with a trailing space counts as
// unclear.
bool isPassOrFail(QStringView value) {
    return value.compare(QLatin1String("pass"), Qt::CaseInsensitive) == 0 ||
           value.compare(QLatin1String("fail"), Qt::CaseInsensitive) == 0;
}

// Dates are written in English whatever the system's language, like the rest of the finding, for
// instance "5 March 2024". A value that does not read gives the empty text.
QString readAs(const QString& value, DateOrder order) {
    const std::optional<QDateTime> date = Appliance::readDate(value, order);
    return date ? QLocale(QLocale::English).toString(date->date(), QStringLiteral("d MMMM yyyy"))
                : QString();
}

// The keys the reports or the location editor read a column by.
bool isReadKey(const QString& key) {
    // `key` must already be normalised: the location keys are normalised before they are compared
    // with it.
    if (Appliance::readsColumnKey(key)) return true;
    for (const QStringList* keys : {&location::kSiteKeys, &location::kBuildingKeys,
                                    &location::kRoomKeys, &location::kTesterKeys}) {
        for (const QString& k : *keys) {
            if (csv::normalizedKey(k) == key) return true;
        }
    }
    return false;
}

// What one pass over rows finds, by file and column.
struct RowPass {
    std::map<Where, ResultValues> results;
    std::map<Where, DateSightings> testDates;
    std::map<Where, DateSightings> retestDates;
    std::map<HiddenKey, Sightings> hidden;

    // Adds what a pass over the rows after these found.
    void append(RowPass&& later) {
        // operator[] makes an empty entry for a file and column met only in the later rows, so
        // their sightings carry over too.
        for (auto& [where, found] : later.results) {
            ResultValues& into = results[where];
            into.rows += found.rows;
            for (auto& [value, s] : found.byValue) into.byValue[value].append(s);
        }
        // The address tells which of the two maps is being filled, and so which map of `later`
        // belongs to it.
        for (auto* dates : {&testDates, &retestDates}) {
            std::map<Where, DateSightings>& laterDates =
                dates == &testDates ? later.testDates : later.retestDates;
            for (auto& [where, s] : laterDates) {
                (*dates)[where].unreadable.append(s.unreadable);
                (*dates)[where].rolled.append(s.rolled);
                (*dates)[where].unlikelyYear.append(s.unlikelyYear);
            }
        }
        for (auto& [key, s] : later.hidden) hidden[key].append(s);
    }
};

// Calls `onRow(row, plan, place)` for rows [from, to), the plan of each key table made once.
template <typename OnRow>
void forEachRow(const Rows& rows, qsizetype from, qsizetype to, const RowPlaces& places,
                const OnRow& onRow) {
    // The plans live in this call, so two halves running at once share none. A raw address is
    // enough as key because the rows hold their tables alive for the whole pass.
    QHash<const KeyTable*, TablePlan> plans;
    for (qsizetype r = from; r < to; ++r) {
        const Row& row = rows[r];
        if (!row.table()) continue;
        auto plan = plans.constFind(row.table().get());
        if (plan == plans.constEnd())
            plan = plans.insert(row.table().get(), TablePlan(*row.table()));
        onRow(row, *plan, places.at(r));
    }
}

// Reads the planned slots of each row and files what it sees under file and column. It writes to
// nothing but its own RowPass, which is what lets two calls cover different ranges at once.
RowPass passOver(const Rows& rows, qsizetype from, qsizetype to, const RowPlaces& places,
                 const DateOrders& orders, const LikelyYears& years) {
    RowPass pass;
    forEachRow(rows, from, to, places,
               [&](const Row& row, const TablePlan& p, RowPlaces::Place place) {
                   const TablePlan* plan = &p;
                   if (plan->result >= 0) {
                       const QStringView value = row.slotView(plan->result);
                       if (!value.isEmpty() && !isPassOrFail(value)) {
                           ResultValues& found = pass.results[{place.file, plan->resultColumn}];
                           ++found.rows;
                           found.byValue[value.toString()].add(place.line);
                       }
                   }
                   const DateOrder order = orders.of(place.file);
                   auto checkDate = [&](int slot, const QString& column,
                                        std::map<Where, DateSightings>& to) {
                       if (slot < 0) return;
                       const QStringView value = row.slotView(slot);
                       qint64 year = 0;
                       const DateReading reading = Appliance::dateReading(value, order, &year);
                       if (reading == DateReading::Unreadable) {
                           to[{place.file, column}].unreadable.add(place.line, value.toString());
                           // No usable year comes out of an unreadable value, so the checks below
                           // are skipped.
                           return;
                       }
                       // No return here: a date that rolls over still has a year, which is tested
                       // next.
                       if (reading == DateReading::RollsOver) {
                           to[{place.file, column}].rolled.add(place.line, value.toString());
                       }
                       // `year` starts at 0, which is outside the likely years, so blank dates
                       // have to be excluded by name.
                       if (reading != DateReading::Empty && !years.hold(year)) {
                           to[{place.file, column}].unlikelyYear.add(place.line, value.toString());
                       }
                   };
                   checkDate(plan->date, plan->dateColumn, pass.testDates);
                   checkDate(plan->retest, plan->retestColumn, pass.retestDates);
                   for (const TablePlan::Hidden& h : plan->hidden) {
                       const QStringView shown = row.slotView(h.hidden);
                       // The column counts as hidden only in rows where it costs something: the
                       // one read is blank and this one holds text.
                       if (text::isBlank(row.slotView(h.read)) && !text::isBlank(shown)) {
                           pass.hidden[{place.file, h.field, h.readColumn, h.hiddenColumn}].add(
                               place.line, shown.toString());
                       }
                   }
               });
    return pass;
}

}  // namespace

namespace {

// Below this many rows a second thread costs more than it saves.
constexpr qsizetype kSplitRows = 20000;

// Runs `work(from, to)` over the rows, in two halves side by side for a large job, and gives
// the first half's part with the second's merged into it.
template <typename Part, typename Work, typename Merge>
Part overHalves(qsizetype count, const Work& work, const Merge& merge) {
    // Fewer than 20000 rows run in a single call. A job of 50001 is cut into rows 0 to 24999 and
    // 25000 to 50000.
    if (count < kSplitRows) return work(0, count);
    Part first;
    Part second;
    // `work` runs twice at once here, so it may only read what the two calls share. Each call
    // fills a part of its own.
    runSideBySide([&] { first = work(0, count / 2); }, [&] { second = work(count / 2, count); });
    // The earlier rows must be the side merged into: where a merge keeps the first example found,
    // it is then the first in the job.
    merge(first, std::move(second));
    return first;
}

std::vector<FileDates> slashDatesOf(const Rows& rows, qsizetype from, qsizetype to,
                                    const RowPlaces& places) {
    // One entry per file, even for files without rows in this range, so the two halves can be
    // merged index by index.
    std::vector<FileDates> files(size_t(places.files().size()));
    forEachRow(
        rows, from, to, places, [&](const Row& row, const TablePlan& p, RowPlaces::Place place) {
            const TablePlan* plan = &p;
            FileDates& file = files[size_t(place.file)];
            for (const auto& [slot, column] : {std::pair{plan->date, &plan->dateColumn},
                                               std::pair{plan->retest, &plan->retestColumn}}) {
                if (slot < 0) continue;
                const QStringView value = row.slotView(slot);
                const auto parts = Appliance::slashDayAndMonth(value);
                // Only dates written with slashes tell anything about the order; the rest are
                // passed over.
                if (!parts) continue;
                if (parts->first > 12) file.firstAbove12 = true;
                // For 03/25/2024 the parts are 3 and 25, so the second flag is set. Only the first
                // such date is kept as the example.
                if (parts->second > 12 && !file.middleAbove12) {
                    file.middleAbove12 = true;
                    file.shows = {place.line, value.toString()};
                    file.column = *column;
                }
            }
        });
    return files;
}

}  // namespace

DateOrders dateOrdersOf(const Rows& rows, const RowPlaces& places) {
    const std::vector<FileDates> files = overHalves<std::vector<FileDates>>(
        rows.size(),
        [&](qsizetype from, qsizetype to) { return slashDatesOf(rows, from, to, places); },
        [](std::vector<FileDates>& first, std::vector<FileDates>&& second) {
            for (size_t f = 0; f < first.size(); ++f) {
                first[f].firstAbove12 = first[f].firstAbove12 || second[f].firstAbove12;
                // The first half's example wins, as its rows come earlier; the second's is taken
                // only when the first has none.
                if (!first[f].middleAbove12 && second[f].middleAbove12) {
                    first[f].middleAbove12 = true;
                    first[f].shows = second[f].shows;
                    first[f].column = second[f].column;
                }
            }
        });
    DateOrders orders;
    for (size_t f = 0; f < files.size(); ++f) {
        // Month first needs a date that can be nothing else and no date against it. A file with
        // 03/25/2024 and 25/03/2024, or with neither kind, stays day first.
        const bool monthFirst = files[f].middleAbove12 && !files[f].firstAbove12;
        // Pushed for each file, so a position in `order` is the file's index.
        orders.order.push_back(monthFirst ? DateOrder::MonthFirst : DateOrder::DayFirst);
        if (!monthFirst) continue;
        const QString& file = places.file(int(f));
        // The multi-argument arg fills all places in one go, so a percent sign followed by a digit
        // in a path or value is left as it is.
        orders.findings.append(
            {FindingKind::MonthFirstDates, file, 0,
             QStringLiteral("%1: its dates are read month first: line %2, column \"%3\": %4 "
                            "cannot be day first, and no date of the file written with slashes "
                            "has a first part above 12")
                 .arg(file, QString::number(files[f].shows.line), files[f].column,
                      quoted(files[f].shows.value))});
    }
    return orders;
}

QList<Finding> checkRows(const Rows& rows, const CheckInput& input) {
    // The defaults are named locals because the references below must stay valid to the end of the
    // function.
    const RowPlaces fallback;
    const RowPlaces& places = input.places ? *input.places : fallback;
    const DateOrders noOrders;
    const DateOrders& orders = input.dateOrders ? *input.dateOrders : noOrders;
    const LikelyYears years;
    const RowPass pass = overHalves<RowPass>(
        rows.size(),
        [&](qsizetype from, qsizetype to) {
            return passOver(rows, from, to, places, orders, years);
        },
        [](RowPass& first, RowPass&& second) { first.append(std::move(second)); });
    // The names bind by position, in the order RowPass declares its maps. The two date maps have
    // one type, so swapping their declarations would compile and mix up the findings.
    const auto& [results, testDates, retestDates, hidden] = pass;

    QList<Finding> findings;
    for (const auto& [where, found] : results) {
        // The values most rows hold first.
        std::vector<std::pair<QString, Sightings>> values(found.byValue.begin(),
                                                          found.byValue.end());
        // The map delivers values in text order, and a stable sort keeps that order among values
        // held by equally many rows.
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
            return a.second.count > b.second.count;
        });
        QStringList parts;
        for (size_t i = 0; i < values.size() && i < 5; ++i) {
            const Sightings& s = values[i].second;
            parts.append(QStringLiteral("%1 (%2, %3 %4)")
                             .arg(quoted(values[i].first), rowsWord(s.count),
                                  s.count == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                                  samplesOf(s, [](const LineSample& l) {
                                      return QString::number(l.line);
                                  })));
        }
        // With 8 different values, five are listed and this adds "and 3 more".
        if (values.size() > 5) parts.append(QStringLiteral("and %1 more").arg(values.size() - 5));
        const QString& file = places.file(where.file);
        findings.append(
            {FindingKind::UnclearResult, file, found.rows,
             QStringLiteral("%1: column \"%2\": %3 %4 a result that is neither pass nor fail, so "
                            "no report counts %5 as passed or as failed: %6")
                 .arg(file, where.column, rowsWord(found.rows),
                      found.rows == 1 ? QStringLiteral("holds") : QStringLiteral("hold"),
                      found.rows == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                      parts.join(QStringLiteral(", ")))});
    }
    for (const auto& [key, s] : hidden) {
        const QString& file = places.file(key.file);
        findings.append(
            {FindingKind::ColumnsReadAsOne, file, s.count,
             QStringLiteral("%1: %2 is read from column \"%3\", which is empty in %4 where column "
                            "\"%5\" holds a value (%6); those values are not read")
                 .arg(file, key.field, key.readColumn, rowsWord(s.count), key.hiddenColumn,
                      samplesOf(s, lineAndValue))});
    }
    for (int f = 0; f < input.notes.size(); ++f) {
        const csv::ExportNotes& notes = input.notes[f];
        for (const csv::ShadowedColumn& s : notes.shadowed) {
            // A pair is worth a finding only if some value was lost and the reports or the
            // location editor read the column.
            if (s.rows.count == 0 || !isReadKey(csv::normalizedKey(s.later))) continue;
            // The indices count from 0, the columns in the text from 1.
            findings.append(
                {FindingKind::ColumnsReadAsOne, notes.path, s.rows.count,
                 QStringLiteral("%1: columns %2 (column %3) and %4 (column %5) are read as one "
                                "field, and the later one wins: it is empty in %6 where the "
                                "earlier holds a value (%7), which %8 not read")
                     .arg(notes.path, quoted(s.earlier), QString::number(s.earlierIndex + 1),
                          quoted(s.later), QString::number(s.laterIndex + 1),
                          rowsWord(s.rows.count), samplesOf(s.rows, lineAndValue),
                          s.rows.count == 1 ? QStringLiteral("is") : QStringLiteral("are"))});
        }
    }
    // Used for test dates and re-test dates alike; `what` and the two consequences carry the
    // wording that differs. A place can give up to three findings, one for each kind of sighting.
    auto dateFindings = [&](const std::map<Where, DateSightings>& dates, const QString& what,
                            const QString& consequence, const QString& unlikelyConsequence) {
        for (const auto& [where, s] : dates) {
            const QString& file = places.file(where.file);
            const DateOrder order = orders.of(where.file);
            if (s.unreadable.count > 0) {
                findings.append(
                    {FindingKind::UnreadableDate, file, s.unreadable.count,
                     QStringLiteral("%1: column \"%2\": %3 %4 %5 that does not read as a date "
                                    "(%6); %7")
                         .arg(file, where.column, rowsWord(s.unreadable.count),
                              s.unreadable.count == 1 ? QStringLiteral("holds")
                                                      : QStringLiteral("hold"),
                              what, samplesOf(s.unreadable, lineAndValue), consequence)});
            }
            if (s.rolled.count > 0) {
                findings.append(
                    {FindingKind::RolledOverDate, file, s.rolled.count,
                     QStringLiteral("%1: column \"%2\": %3 %4 %5 whose day or month is out of "
                                    "range and rolls over (%6)")
                         .arg(
                             file, where.column, rowsWord(s.rolled.count),
                             s.rolled.count == 1 ? QStringLiteral("holds") : QStringLiteral("hold"),
                             what, samplesOf(s.rolled, [order](const LineSample& l) {
                                 return QStringLiteral("line %1: %2 reads as %3")
                                     .arg(QString::number(l.line), quoted(l.value),
                                          readAs(l.value, order));
                             }))});
            }
            if (s.unlikelyYear.count > 0) {
                const qsizetype n = s.unlikelyYear.count;
                findings.append(
                    {FindingKind::UnlikelyYear, file, n,
                     QStringLiteral("%1: column \"%2\": %3 %4 %5 read as a year before %6 or "
                                    "after %7 (%8); %9")
                         .arg(file, where.column, rowsWord(n),
                              n == 1 ? QStringLiteral("holds") : QStringLiteral("hold"), what,
                              QString::number(years.first), QString::number(years.last),
                              samplesOf(s.unlikelyYear,
                                        [order](const LineSample& l) {
                                            return QStringLiteral("line %1: %2 reads as %3")
                                                .arg(QString::number(l.line), quoted(l.value),
                                                     readAs(l.value, order));
                                        }),
                              unlikelyConsequence)});
            }
        }
    };
    dateFindings(testDates, QStringLiteral("a test date"),
                 QStringLiteral("these items are left out of the job's date"),
                 QStringLiteral("the job's date and the reports take the year as read"));
    dateFindings(retestDates, QStringLiteral("a re-test date"),
                 QStringLiteral("the Retest Due report lists these items under \"NO RETEST "
                                "DATE\""),
                 QStringLiteral("the Retest Due report lists these items under that year"));
    findings.append(orders.findings);
    for (int f = 0; f < input.sameAs.size(); ++f) {
        const int earlier = input.sameAs[f];
        // A negative entry stands for no earlier twin; an index past the file list is ignored too.
        if (earlier < 0 || earlier >= places.files().size()) continue;
        const QString& file = places.file(f);
        const qsizetype count = f < input.notes.size() ? input.notes[f].records : 0;
        const QString its = count == 1 ? QStringLiteral("its 1 row is")
                                       : QStringLiteral("its %1 rows are").arg(count);
        // Equal paths mean the same file was listed twice, different ones that two files have the
        // same content; the wording follows that.
        findings.append(
            {FindingKind::SameExportTwice, file, count,
             file == places.file(earlier)
                 ? QStringLiteral("%1: is given twice, so %2 in the job twice").arg(file, its)
                 : QStringLiteral("%1: holds exactly what %2 holds, so %3 in the job twice")
                       .arg(file, places.file(earlier), its)});
    }
    for (const csv::ExportNotes& notes : input.notes) {
        if (notes.shortRecords.count > 0) {
            const Sightings& s = notes.shortRecords;
            // Each sample's value holds that record's number of fields. The last place adds the
            // "s" that turns "they lack" into "it lacks".
            findings.append(
                {FindingKind::ShortRows, notes.path, s.count,
                 QStringLiteral("%1: %2 %3 fewer fields than the header's %4 (%5); the fields "
                                "%6 lack%7 read as empty")
                     .arg(notes.path, rowsWord(s.count),
                          s.count == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                          QString::number(notes.headerFields),
                          samplesOf(s,
                                    [](const LineSample& l) {
                                        return QStringLiteral("line %1: %2 fields")
                                            .arg(QString::number(l.line), l.value);
                                    }),
                          s.count == 1 ? QStringLiteral("it") : QStringLiteral("they"),
                          s.count == 1 ? QStringLiteral("s") : QString())});
        }
        if (notes.longRecords.count > 0) {
            const Sightings& s = notes.longRecords;
            findings.append(
                {FindingKind::LongRows, notes.path, s.count,
                 QStringLiteral("%1: %2 %3 values beyond the header's %4 fields (%5); they are "
                                "not read")
                     .arg(notes.path, rowsWord(s.count),
                          s.count == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                          QString::number(notes.headerColumns), samplesOf(s, lineAndValue))});
        }
    }
    findings.append(unprintableCharacters(rows, places, input.printable));

    // Export by export, in the order they were given; each export's findings by kind. A file
    // given twice finds the same twice: said once (and that it was given twice).
    const QStringList& files = places.files();
    // Sorting uses the first position of a path, so a file given twice has its findings together.
    // Within a file the numeric order of FindingKind decides, and the stable sort keeps findings
    // of one kind in the order they were added, test dates before re-test dates.
    std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
        const qsizetype fa = files.indexOf(a.file), fb = files.indexOf(b.file);
        if (fa != fb) return fa < fb;
        return int(a.kind) < int(b.kind);
    });
    QList<Finding> once;
    QSet<QString> said;
    for (Finding& finding : findings) {
        if (!said.contains(finding.text)) {
            // The text is recorded before the move, which may leave `finding.text` empty.
            said.insert(finding.text);
            once.append(std::move(finding));
        }
    }
    return once;
}

}  // namespace qr::job
