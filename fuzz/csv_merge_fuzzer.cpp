// The merge of CSV exports on arbitrary files. The input is up to four files separated by the
// byte 0xFF (never part of UTF-8 text, so a file may still hold any other invalid byte); the
// first byte says, two bits a file, whether each path holds the file, nothing, or a folder.
// The merged file must read as each file reads on its own (its records one a line, UTF-8 with
// commas), and a merge that fails must leave the earlier merged file whole.
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "core/csv/csv_dialect.h"
#include "core/csv/csv_export.h"
#include "core/csv/csv_merge.h"
#include "core/csv/csv_parser.h"
#include "fuzz_support.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"

using namespace qr;

namespace {

constexpr int kMaxFiles = 4;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    if (!dir.isValid()) fuzz::fail(QStringLiteral("no temporary folder"));
    return dir;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        fuzz::fail(QStringLiteral("cannot write ") + path);
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return file.readAll();
}

// The values of each row, column by column: what the reports get, whatever the keys are
// called (a byte-order mark before a later file's first heading gives that heading one more).
QList<QStringList> valuesOf(const Rows& rows) {
    QList<QStringList> out;
    for (const Row& row : rows) {
        QStringList values;
        for (int slot = 0; slot < row.table()->slotCount(); ++slot)
            values.append(row.slotView(slot).toString());
        out.append(values);
    }
    return out;
}

QStringList headerOf(const csv::ExportText& text) {
    QStringList names = text.headerNames();
    if (!names.isEmpty() && names[0].startsWith(QChar(0xFEFF))) names[0].remove(0, 1);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned kinds = data[0];
    const QList<QByteArray> parts = fuzz::bytesOf(data + 1, size - 1).split('\xFF');

    QTemporaryDir& dir = workDir();
    const QString inputs = dir.filePath(QStringLiteral("in"));
    const QString documents = dir.filePath(QStringLiteral("documents"));
    static bool ready = false;
    if (!ready) {
        QDir().mkpath(inputs);
        QDir().mkpath(documents);
        platform::setDocumentsPath(documents);
        ready = true;
    }

    // Each file as the reader reads it on its own: the judge of the merge.
    QStringList paths;
    bool anyError = false;
    bool haveHeader = false;
    QStringList firstHeader;
    bool differing = false;
    qsizetype records = 0;
    QList<QStringList> alone;  // the rows of every file read on its own, file after file
    for (int i = 0; i < parts.size() && i < kMaxFiles; ++i) {
        const QString path = inputs + QStringLiteral("/part%1.csv").arg(i);
        paths.append(path);
        QFile::remove(path);  // whatever the last input left at the path
        QDir().rmdir(path);
        switch ((kinds >> (2 * i)) & 3) {
            case 1:  // nothing at the path: skipped
                continue;
            case 2:  // a folder at the path: skipped like a missing file
                QDir().mkpath(path);
                continue;
            default:
                writeFile(path, parts[i]);
        }
        if (anyError || parts[i].isEmpty()) continue;
        try {
            const csv::ExportText text = csv::ExportText::decode(parts[i], path);
            if (!text.hasHeader()) continue;
            if (!haveHeader) {
                haveHeader = true;
                firstHeader = headerOf(text);
            } else if (headerOf(text) != firstHeader) {
                differing = true;
            }
            csv::RecordCursor cursor = text.body();
            csv::Record record;
            while (text.next(cursor, record) == csv::ExportText::Step::Read) ++records;
            alone.append(valuesOf(CsvParser::parseCsvBytes(parts[i], path)));
        } catch (const Error&) {
            anyError = true;
        }
    }

    // An earlier merged file, which a failed merge must leave as it was.
    const QString mergedPath = documents + QStringLiteral("/merged.csv");
    const QByteArray earlier = "earlier merge\n";
    writeFile(mergedPath, earlier);

    QString written;
    QStringList warnings;
    try {
        written = mergeCsvFiles(paths, QString(), &warnings);
    } catch (const Error& e) {
        if (!anyError) fuzz::fail(QStringLiteral("merge of readable files failed: ") + e.message());
        if (!paths.contains(e.file()))
            fuzz::fail(QStringLiteral("error names no input: ") + e.message());
        if (readFile(mergedPath) != earlier)
            fuzz::fail(QStringLiteral("a failed merge changed merged.csv"));
        return 0;
    }
    if (anyError) fuzz::fail(QStringLiteral("a file that is no text was merged without an error"));
    if (written != mergedPath) fuzz::fail(QStringLiteral("merged into ") + written);
    // Each warning names one of the files.
    for (const QString& warning : warnings) {
        const bool named = std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
            return warning.startsWith(path + QStringLiteral(": "));
        });
        if (!named) fuzz::fail(QStringLiteral("a warning that names no input: ") + warning);
    }
    const QByteArray merged = readFile(mergedPath);
    if (mergedCsvText(paths) != merged)
        fuzz::fail(QStringLiteral("mergedCsvText differs from the file"));
    if (!fuzz::qtAcceptsUtf8(merged)) fuzz::fail(QStringLiteral("the merged file is not UTF-8"));
    // One record a line, with commas: the merged file reads with nothing to say about its
    // form. A quoted value with a comma between digits stays as written in it (the comma is
    // taken out as the rows are read, and said each time), so that note is no finding here.
    CsvParser::Details details;
    const Rows rows = CsvParser::parseCsvBytes(merged, mergedPath, &details);
    csv::ExportNotes form = details.notes;
    form.droppedCommas = csv::Sightings();
    if (!form.warnings().isEmpty())
        fuzz::fail(QStringLiteral("the merged file reads with warnings: ") +
                   form.warnings().join(QStringLiteral(" | ")));
    if (!haveHeader) return 0;
    // Two columns of one key: which one a row holds its value under can depend on a later
    // file's byte-order mark (a key of its own there), so only the lines are counted.
    QSet<QString> keys;
    for (const QString& name : firstHeader) keys.insert(csv::normalizedKey(name));
    if (differing || keys.size() != firstHeader.size()) {
        // Files whose columns differ are placed by column name: one line out for every record.
        if (merged.count('\n') != records)
            fuzz::fail(QStringLiteral("merged %1 data lines, expected %2")
                           .arg(merged.count('\n'))
                           .arg(records));
        return 0;
    }
    // Files of one header: the merged rows are the rows of each file read on its own.
    const QList<QStringList>& expected = alone;
    if (valuesOf(rows) != expected)
        fuzz::fail(QStringLiteral("the merged rows differ from the files' own (%1 against %2)")
                       .arg(rows.size())
                       .arg(expected.size()));
    return 0;
}
