// The merge of CSV exports on arbitrary files. The input is up to four files separated by the
// byte 0xFF (never part of UTF-8 text, so a file may still hold any other invalid byte); the
// first byte says, two bits a file, whether each path holds the file, nothing, or a folder.
// The merged text is compared with a plain line-by-line merge, and a merge that fails must
// leave the earlier merged file whole.
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>

#include "core/csv/csv_merge.h"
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

// The lines of a file: breaks are LF, CR LF or a lone CR; a break at the end starts no line.
QList<QByteArray> plainLines(QByteArray text) {
    if (text.isEmpty()) return {};
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    if (text.endsWith('\n')) text.chop(1);
    return text.split('\n');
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

    QStringList paths;
    QByteArray expected;
    bool haveHeader = false;
    QByteArray firstHeader;  // the first file's header line as read
    int differing = 0;       // later files whose header is not the first one's
    auto withoutMark = [](QByteArray line) {
        if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
        return line;
    };
    bool expectError = false;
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
        if (expectError) continue;
        if (!fuzz::qtAcceptsUtf8(parts[i])) {
            expectError = true;
            continue;
        }
        const QList<QByteArray> lines = plainLines(parts[i]);
        for (qsizetype n = 0; n < lines.size(); ++n) {
            if (n == 0) {
                if (haveHeader) {
                    if (withoutMark(lines[n]) != withoutMark(firstHeader)) ++differing;
                    continue;
                }
                haveHeader = true;
                firstHeader = lines[n];
            } else {
                expected.append('\n');
            }
            expected.append(lines[n]);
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
        if (!expectError) fuzz::fail(QStringLiteral("merge of UTF-8 files failed: ") + e.message());
        if (!paths.contains(e.file()))
            fuzz::fail(QStringLiteral("error names no input: ") + e.message());
        if (readFile(mergedPath) != earlier)
            fuzz::fail(QStringLiteral("a failed merge changed merged.csv"));
        return 0;
    }
    if (expectError)
        fuzz::fail(QStringLiteral("a file that is not UTF-8 was merged without an error"));
    if (written != mergedPath) fuzz::fail(QStringLiteral("merged into ") + written);
    const QByteArray merged = readFile(mergedPath);
    if (differing > 0) {
        // Files whose columns differ are placed by what their columns read as: each warning
        // names one of the files, the first file's header comes first, and one line out for
        // every line in.
        for (const QString& warning : warnings) {
            const bool named = std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
                return warning.startsWith(path + QStringLiteral(": "));
            });
            if (!named) fuzz::fail(QStringLiteral("a warning that names no input: ") + warning);
        }
        if (!merged.startsWith(firstHeader))
            fuzz::fail(QStringLiteral("the merged header does not start with the first one"));
        if (merged.count('\n') != expected.count('\n'))
            fuzz::fail(QStringLiteral("merged %1 lines, expected %2")
                           .arg(merged.count('\n') + 1)
                           .arg(expected.count('\n') + 1));
        return 0;
    }
    if (!warnings.isEmpty()) fuzz::fail(QStringLiteral("a warning for files of one header"));
    if (merged != expected) {
        fuzz::fail(QStringLiteral("merged %1 bytes, expected %2: %3 vs %4")
                       .arg(merged.size())
                       .arg(expected.size())
                       .arg(QString::fromLatin1(merged.toHex().left(200)),
                            QString::fromLatin1(expected.toHex().left(200))));
    }
    if (mergedCsvText(paths) != merged)
        fuzz::fail(QStringLiteral("mergedCsvText differs from the file"));
    return 0;
}
