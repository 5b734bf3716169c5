/*
 * Settles which columns of a CSV file feed which fields, and rewrites the file so that the reader
 * finds them under headings it knows. A proposal comes from the match stored for the same set of
 * column names, or else from `guessMatch`; hand-set matches are then laid over it.
 * `matchMergedColumns` runs the whole path: propose, apply, check that items can be identified,
 * list unread columns, write. Column numbers refer throughout to the header as it was before the
 * rewrite, so the ColumnSet, the Match and the CSV text passed together must belong to one
 * another.
 */
#include "core/columns/column_match.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/csv/csv_dialect.h"
#include "core/text_rules.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"

namespace qr::columns {

namespace {

int at(Field field) {
    return static_cast<int>(field);
}

// The columns for a message: each name quoted and cut short when it is very long (a file of
// one 50 MB line is a header of one column), and at most the first forty of them.
QString quotedNames(const ColumnSet& columns) {
    constexpr int kMaxColumns = 40;
    constexpr int kMaxName = 60;
    QStringList quoted;
    for (int i = 0; i < columns.size() && i < kMaxColumns; ++i) {
        const QString& name = columns.names[i];
        QString shown = name.size() > kMaxName ? name.left(kMaxName) + QChar(0x2026) : name;
        quoted.append(QLatin1Char('"') + shown + QLatin1Char('"'));
    }
    if (columns.size() > kMaxColumns) {
        // With 45 columns the list shows 40 names and ends in "and 5 more".
        quoted.append(QStringLiteral("and %1 more").arg(columns.size() - kMaxColumns));
    }
    return quoted.join(QStringLiteral(", "));
}

// True when a data line holds a value, as the reader keeps a row: a header alone, or lines of
// empty fields, need no match (the job then finds no rows and says so).
bool hasDataRows(const QByteArray& csv, const QString& path) {
    bool found = false;
    qsizetype columns = 0;
    fileio::forEachUtf8LineBytes(csv, path, [&](QByteArrayView line, qsizetype number) {
        // The callback cannot stop the walk, so once a value is found the remaining lines are
        // passed over without being split.
        if (found) return;
        QString text = QString::fromUtf8(line);
        QStringList fields = csv::splitLine(text);
        if (number == 1) {
            columns = fields.size();
            return;
        }
        // Values past the header's last column do not count: with a header of 5 columns, a lone
        // value in a sixth field leaves the row empty.
        for (qsizetype j = 0; j < fields.size() && j < columns && !found; ++j) {
            found = !text::isBlank(csv::cleanValue(fields[j]));
        }
    });
    return found;
}

// The column of a hand-set match: the name as written, else in any case, else by compact name.
int findColumn(const ColumnSet& columns, const QString& name) {
    QString wanted = text::trimmed(name);
    int index = columns.indexOf(wanted);
    // Each search runs just when the ones before it found nothing, so an exact name wins over one
    // that differs in case. Among equals the leftmost column is taken.
    for (int i = 0; index < 0 && i < columns.size(); ++i) {
        if (columns.names[i].compare(wanted, Qt::CaseInsensitive) == 0) index = i;
    }
    QString compact = compactName(wanted);
    // Without the empty check, a name of nothing but punctuation would match any heading that also
    // compacts to nothing.
    for (int i = 0; index < 0 && !compact.isEmpty() && i < columns.size(); ++i) {
        if (compactName(columns.names[i]) == compact) index = i;
    }
    return index;
}

// Puts the hand-set matches on top of `match`; returns the columns set to be read as nothing.
QList<int> applyHandMatches(const ColumnSet& columns, Match& match, const QList<HandMatch>& hand,
                            const QString& source) {
    // Runs parallel to `hand`: entry i is the column found for hand[i]. This first loop makes all
    // the checks, so an error leaves `match` unchanged.
    QList<int> handColumns;
    for (const HandMatch& h : hand) {
        int column = findColumn(columns, h.column);
        if (column < 0) {
            throw Error(source, QStringLiteral("has no column \"%1\" (its columns: %2)")
                                    .arg(h.column, quotedNames(columns)));
        }
        if (columns.readAsIs[column]) {
            throw Error(source, QStringLiteral("column \"%1\" is read by its own name and cannot "
                                               "be matched to another field")
                                    .arg(columns.names[column]));
        }
        if (h.field && columns.holds(*h.field)) {
            throw Error(source,
                        QStringLiteral("%1 is already read from column \"%2\"; it cannot be "
                                       "matched to \"%3\"")
                            .arg(fieldLabel(*h.field), columns.names[columns.held[at(*h.field)]],
                                 columns.names[column]));
        }
        handColumns.append(column);
    }
    // A column set by hand is read only as the fields it was set to.
    for (int& column : match) {
        // If column 3 was guessed as Appliance and is set by hand to Brand, Appliance goes back to
        // -1 here and Brand becomes 3 below. Clearing has to come first, or it would wipe out the
        // hand-set entries.
        if (handColumns.contains(column)) column = -1;
    }
    QList<int> none;
    for (qsizetype i = 0; i < hand.size(); ++i) {
        if (hand[i].field) {
            // One column may be set to several fields and then feeds each of them. If one field is
            // set twice, the later entry wins.
            match[at(*hand[i].field)] = handColumns[i];
        } else {
            none.append(handColumns[i]);
        }
    }
    return none;
}

}  // namespace

bool fileNeedsMatch(const QString& path) {
    std::optional<QByteArray> csv = fileio::readIfExists(path);
    // A missing or empty file needs no match.
    if (!csv || csv->isEmpty()) return false;
    // The header test comes first, so the rows are scanned just for files whose header falls
    // short.
    return needsMatch(columnSetOfText(*csv, path)) && hasDataRows(*csv, path);
}

QString storeKey(const ColumnSet& columns) {
    QStringList names = columns.names;
    // Sorting and dropping repeats makes the key independent of column order, so exports with the
    // headers "A,B" and "B,A" share one stored match. Letter case still counts.
    names.sort();
    names.removeDuplicates();
    // The digest gives a key of fixed length however many columns there are. A change in how it is
    // made would leave stored matches unfound.
    QByteArray digest =
        QCryptographicHash::hash(names.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("column_match_") + QString::fromLatin1(digest.toHex());
}

std::optional<Match> rememberedMatch(const platform::KeyValueStore& store,
                                     const ColumnSet& columns) {
    std::optional<QString> stored = store.get(storeKey(columns));
    if (!stored) return std::nullopt;
    QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    // Text that does not parse as a JSON object counts as nothing stored, and `proposeMatch` then
    // guesses.
    if (!document.isObject()) return std::nullopt;
    QJsonObject object = document.object();
    Match match = emptyMatch();
    for (Field field : allFields()) {
        if (columns.holds(field)) continue;
        // The stored value is a column name, not a number, because the same key serves files with
        // their columns in another order.
        int column = columns.indexOf(object.value(fieldLabel(field)).toString());
        if (column >= 0 && !columns.readAsIs[column]) match[at(field)] = column;
    }
    // May be a match of no column. It still counts as remembered, so a stored choice to match
    // nothing is not replaced by a guess.
    return match;
}

void rememberMatch(platform::KeyValueStore& store, const ColumnSet& columns, const Match& match) {
    QJsonObject object;
    for (Field field : allFields()) {
        if (columns.holds(field)) continue;
        int column = match[at(field)];
        // Fields without a column are written too, with an empty name.
        object.insert(fieldLabel(field), column >= 0 ? columns.names[column] : QString());
    }
    store.set(storeKey(columns),
              QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QString resultAsRead(const QString& value) {
    // Trimming serves the comparison alone; a value that is not one of the four words is returned
    // as it came, spaces included.
    QStringView v = text::trimmedView(value);
    for (const char* pass : {"p", "passed"}) {
        if (v.compare(QLatin1String(pass), Qt::CaseInsensitive) == 0) return QStringLiteral("Pass");
    }
    for (const char* fail : {"f", "failed"}) {
        if (v.compare(QLatin1String(fail), Qt::CaseInsensitive) == 0) return QStringLiteral("Fail");
    }
    return value;
}

// "P", "Passed", "F" and "Failed", as some packages write results, in the words the reports
// count.
QByteArray resultFieldAsRead(QByteArrayView field) {
    if (field.size() > 32) return field.toByteArray();  // no such word, however padded
    // The field is still raw CSV, so its quotes are removed before the comparison: a quoted P is
    // read as P.
    QString value = csv::cleanValue(QString::fromUtf8(field).remove(QLatin1Char('"')));
    QString read = resultAsRead(value);
    // The original bytes go back unless the word changed, which keeps the quoting and spacing of
    // other values as they were.
    return read == value ? field.toByteArray() : read.toUtf8();
}

QByteArray matchedCsvText(const QByteArray& csv, const QString& path, const ColumnSet& columns,
                          const Match& match) {
    // Where each output column comes from: the matched ones in field order under their
    // fields' headings, then the rest under their own.
    struct Slot {
        // Index into the input columns; the slot's own place in `outputs` is its output position.
        int column;
        QByteArray heading;  // empty: the column's own
        bool result = false;
    };
    QList<Slot> outputs;
    QList<bool> matched(columns.size(), false);
    for (Field field : allFields()) {
        int column = match[at(field)];
        // Skips unmatched fields, and column numbers that do not fit this header.
        if (column < 0 || column >= columns.size()) continue;
        // A column matched to two fields gets two slots and is written twice, once under each
        // heading.
        outputs.append({column, fieldHeading(field).toUtf8(), field == Field::Result});
        matched[column] = true;
    }
    for (int column = 0; column < columns.size(); ++column) {
        // For columns A, B, C with Appliance read from 2 and Result from 0, the slots are 2, 0, 1
        // and the new header is "Appliance,Result,B".
        if (!matched[column]) outputs.append({column, QByteArray()});
    }

    QByteArray out;
    // A guess at the final size, with room for longer headings; the array still grows if it falls
    // short.
    out.reserve(csv.size() + csv.size() / 16 + 64);
    QList<QByteArrayView> fields;
    fileio::forEachUtf8LineBytes(csv, path, [&](QByteArrayView line, qsizetype number) {
        bool header = number == 1;
        // Written before each line except the header, so the original line breaks come out as
        // plain line feeds.
        if (!header) out.append('\n');
        if (!header && line.isEmpty()) return;  // a blank line stays blank
        csv::splitRaw(header ? csv::withoutByteOrderMark(line) : line, fields);
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            if (i > 0) out.append(',');
            const Slot& slot = outputs[i];
            // A row shorter than the header gives an empty field here, which keeps the later
            // columns in place.
            QByteArrayView field =
                slot.column < fields.size() ? fields[slot.column] : QByteArrayView();
            if (header && !slot.heading.isEmpty()) {
                // Appended without quoting, which holds as long as no heading in the field table
                // contains a comma or a quote.
                out.append(slot.heading);
            } else if (!header && slot.result) {
                // Just the column matched to Result is reworded. One already read as the result
                // under a known key is copied unchanged.
                csv::appendRawField(out, resultFieldAsRead(field));
            } else {
                csv::appendRawField(out, field);
            }
        }
        // Fields beyond the header's width have no slot; they are kept, in raw form, at the end of
        // the row.
        for (qsizetype j = columns.size(); j < fields.size(); ++j) {
            out.append(',');
            out.append(fields[j]);
        }
    });
    return out;
}

bool writeMatchedCsv(const QString& path, const QByteArray& csv, const ColumnSet& columns,
                     const Match& match) {
    // With nothing matched the file is left untouched, and the caller learns this from the false.
    if (!matchesAny(match)) return false;
    // The new text is complete before the write starts, so a failure while building it leaves the
    // old file in place.
    fileio::writeAtomically(path, matchedCsvText(csv, path, columns, match));
    return true;
}

QList<QStringList> sampleValues(const QByteArray& csv, const QString& path, int count) {
    QList<QStringList> samples;
    qsizetype open = 0;  // columns still short of samples
    fileio::forEachUtf8Line(csv, path, [&](QString&& line, qsizetype number) {
        if (number == 1) {
            // The header fixes how many columns are sampled; extra fields in later rows are
            // ignored.
            samples.resize(csv::splitLine(line).size());
            open = samples.size();
            return;
        }
        // Once every column has its samples, the remaining lines are not split.
        if (open == 0) return;
        QStringList fields = csv::splitLine(line);
        for (qsizetype j = 0; j < samples.size() && j < fields.size(); ++j) {
            if (samples[j].size() >= count) continue;
            QString value = csv::cleanValue(fields[j]);
            if (text::isBlank(value)) continue;
            samples[j].append(value);
            // Full columns are skipped above, so each column lowers `open` once, when it reaches
            // `count`.
            if (samples[j].size() == count) --open;
        }
    });
    return samples;
}

Proposal proposeMatch(const QString& path, const platform::KeyValueStore& store) {
    Proposal proposal;
    proposal.path = path;
    // The bytes stay in the proposal, so later steps work on the same content that the columns
    // were read from.
    proposal.csv = fileio::readIfExists(path).value_or(QByteArray());
    proposal.columns = columnSetOfText(proposal.csv, path);
    if (proposal.columns.size() == 0) return proposal;
    // A stored match replaces guessing altogether; the two are not mixed field by field.
    if (std::optional<Match> remembered = rememberedMatch(store, proposal.columns)) {
        proposal.match = *remembered;
        proposal.remembered = true;
    } else {
        proposal.match = guessMatch(proposal.columns);
    }
    return proposal;
}

std::optional<HandMatch> parseHandMatch(QStringView text) {
    // Splitting at the last equals sign lets a column name contain one: "Load=kVA=Result" sets the
    // column "Load=kVA" to Result.
    qsizetype equals = text.lastIndexOf(QLatin1Char('='));
    if (equals < 0) return std::nullopt;
    QString column = text::trimmed(text.left(equals));
    QStringView fieldText = text::trimmedView(text.sliced(equals + 1));
    if (column.isEmpty()) return std::nullopt;
    if (fieldText.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        // An empty field inside a HandMatch means "read this column as nothing", while an empty
        // return means that the text could not be understood.
        return HandMatch{column, std::nullopt};
    }
    std::optional<Field> field = fieldNamed(fieldText);
    if (!field) return std::nullopt;
    return HandMatch{column, field};
}

bool offersMatch(const Proposal& proposal) {
    const ColumnSet& columns = proposal.columns;
    if (columns.size() == 0 || !hasDataRows(proposal.csv, proposal.path)) return false;
    // Wider than `needsMatch`: a file that already reads well is still offered a match when the
    // proposal would fill a further field.
    return needsMatch(columns) || matchesAny(proposal.match);
}

QList<int> unreadColumns(const QByteArray& csv, const QString& path, const ColumnSet& columns,
                         const Match& match, const QList<int>& decided) {
    QList<bool> unread(columns.size(), false);
    bool any = false;
    for (int column = 0; column < columns.size(); ++column) {
        // A column is unread when it has no name of its own that is read, no field in the match,
        // and no decision by hand to ignore it.
        unread[column] = !columns.readAsIs[column] && !decided.contains(column) &&
                         std::find(match.begin(), match.end(), column) == match.end();
        any = any || unread[column];
    }
    // Saves a pass over the whole text when there is nothing to report.
    if (!any) return {};
    // Only the columns that hold a value somewhere are worth a word.
    const QList<QStringList> samples = sampleValues(csv, path, 1);
    QList<int> out;
    for (int column = 0; column < columns.size(); ++column) {
        if (unread[column] && !samples.value(column).isEmpty()) out.append(column);
    }
    return out;
}

QStringList matchWarnings(const ColumnSet& columns, const Match& match,
                          const ColumnSource& sourceOf) {
    QStringList lines;
    for (int column = 0; column < columns.size(); ++column) {
        QStringList fields;
        for (Field field : allFields()) {
            // Collects the fields by column, so a column feeding Site and Room gives one line
            // ending in "Site and Room" and not two.
            if (match[at(field)] == column) fields.append(fieldLabel(field));
        }
        if (fields.isEmpty()) continue;
        lines.append(QStringLiteral("%1: column \"%2\" read as %3")
                         .arg(sourceOf(column), columns.names[column],
                              fields.join(QStringLiteral(" and "))));
    }
    return lines;
}

QStringList unreadWarnings(const ColumnSet& columns, const QList<int>& unread,
                           const ColumnSource& sourceOf) {
    QStringList lines;
    // The numbers must come from the same ColumnSet, as `unreadColumns` gives them, since they
    // index its names directly.
    for (int column : unread) {
        lines.append(QStringLiteral("%1: column \"%2\" is not read")
                         .arg(sourceOf(column), columns.names[column]));
    }
    return lines;
}

SettledColumns matchMergedColumns(const QString& mergedPath, const QString& source,
                                  const QList<HandMatch>& hand,
                                  const platform::KeyValueStore& store) {
    Proposal proposal = proposeMatch(mergedPath, store);
    SettledColumns settled;
    settled.columns = proposal.columns;
    const ColumnSet& columns = settled.columns;
    // Without columns or data rows the hand matches are not looked at, so a wrong column name
    // raises no error here.
    if (columns.size() == 0 || !hasDataRows(proposal.csv, mergedPath)) return settled;
    Match match = proposal.match;
    // `source`, not the merged path, is what the errors name.
    const QList<int> none = applyHandMatches(columns, match, hand, source);
    // Checked after the hand matches, which can supply or take away the identifying column, and
    // before the write, so a refused file keeps its content.
    if (!identifiesItems(columns, match)) {
        throw NoItemColumns(source, QStringLiteral("no column could be read as Test ID, Tag ID, "
                                                   "Appliance or Result (its columns: %1)")
                                        .arg(quotedNames(columns)));
    }
    // Columns set by hand to nothing are passed as decided, so they are not reported as unread.
    settled.unread = unreadColumns(proposal.csv, mergedPath, columns, match, none);
    // The match is recorded just when the file was rewritten. `settled.columns` still describes
    // the header before that.
    if (writeMatchedCsv(mergedPath, proposal.csv, columns, match)) settled.match = match;
    return settled;
}

}  // namespace qr::columns
