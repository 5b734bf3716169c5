/*
 * Reads and writes whole files, checks UTF-8 and splits text into lines. firstInvalidUtf8 is the
 * one checker: the line walker runs it on each line before handing the line on, and the QString
 * version only wraps that walker. Writing goes through QSaveFile, whose temporary file takes the
 * target's place on commit, so a failure before then leaves the earlier file alone. Failures are
 * thrown as Error with the path, except in writeFailureReason, which returns the reason as text.
 */
#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"

namespace qr::fileio {

std::optional<QByteArray> readIfExists(const QString& path) {
    QFileInfo info(path);
    // A folder at the path counts as no file, as a missing file does.
    if (!info.exists() || info.isDir()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so only the error state tells a short read
    // from a whole file.
    if (file.error() != QFileDevice::NoError) {
        throw Error(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    return bytes;
}

// Takes each sequence's length from its lead byte, then gathers six bits from each following byte
// into cp. E2 82 AC gives 0x2, 0x82, then 0x20AC, which is at least 0x800 and so accepted.
qsizetype firstInvalidUtf8(QByteArrayView bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII, the most of any export, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            // A set top bit in any of the eight bytes means a non-ASCII byte among them; the code
            // below then goes byte by byte up to it.
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p == end) break;
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t min;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return p - begin;
        }
        // The lead byte and its extra bytes must fit in what is left; with two bytes left and
        // extra 2, the sequence is cut short.
        if (end - p <= extra) return p - begin;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return p - begin;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80. Surrogates and
        // values past the Unicode range pass the bit tests above, so they are caught here.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return p - begin;
        p += extra + 1;
    }
    return -1;
}

bool isValidUtf8(QByteArrayView bytes) {
    return firstInvalidUtf8(bytes) < 0;
}

void forEachUtf8LineBytes(QByteArrayView bytes, const QString& path,
                          const std::function<void(QByteArrayView, qsizetype)>& onLine,
                          qsizetype firstLineNumber) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    qsizetype lineNumber = firstLineNumber - 1;
    while (start < size) {
        const char* lineEnd = data + start;
        while (lineEnd < data + size && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
        qsizetype end = lineEnd - data;
        ++lineNumber;
        QByteArrayView line(data + start, end - start);
        if (!isValidUtf8(line)) {
            throw Error(path, QStringLiteral("line %1 is not valid UTF-8 text").arg(lineNumber));
        }
        onLine(line, lineNumber);
        // Steps over the LF of a CR LF so that the pair ends one line, not two: in "a\r\nb" end
        // moves from 1 to 2 and the next line starts at 3.
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

qsizetype lineCount(QByteArrayView bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    qsizetype lines = 0;
    while (p < end) {
        ++lines;
        while (p < end && *p != '\n' && *p != '\r') ++p;
        // Must treat breaks as forEachUtf8LineBytes does: "a\r\n" moves past both break characters
        // and counts one line.
        if (p < end && *p == '\r' && p + 1 < end && p[1] == '\n') ++p;
        if (p < end) ++p;
    }
    return lines;
}

void forEachUtf8Line(QByteArrayView bytes, const QString& path,
                     const std::function<void(QString&&, qsizetype)>& onLine,
                     qsizetype firstLineNumber) {
    forEachUtf8LineBytes(
        bytes, path,
        [&](QByteArrayView line, qsizetype lineNumber) {
            // fromUtf8 drops a leading byte-order mark; the reader keeps it as text.
            if (line.startsWith("\xEF\xBB\xBF")) {
                QString text = QString::fromUtf8(line.sliced(3));
                text.prepend(QChar(0xFEFF));
                onLine(std::move(text), lineNumber);
            } else {
                onLine(QString::fromUtf8(line), lineNumber);
            }
        },
        firstLineNumber);
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
    writeAtomically(path, QList<QByteArray>{bytes});
}

namespace {

// Qt's text for a failed write, or the system's own when Qt has none: a write that fails for
// a full disk leaves "Unknown error" in the file's error string, while errno still says why.
QString writeFailure(const QFileDevice& file, int systemError) {
    const QString qt = file.errorString();
    if (systemError != 0 && (qt.isEmpty() || qt == QLatin1String("Unknown error"))) {
        return QString::fromLocal8Bit(std::generic_category().message(systemError).c_str());
    }
    return qt;
}

}  // namespace

void writeAtomically(const QString& path, const QList<QByteArray>& pieces) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(path, QStringLiteral("cannot be written (%1)").arg(file.errorString()));
    }
    bool written = true;
    // Cleared so that writeFailure sees only an errno set from here on, not one left by earlier
    // calls.
    errno = 0;
    for (const QByteArray& piece : pieces) {
        // After one failed or short write the later pieces are skipped.
        written = written && file.write(piece) == piece.size();
    }
    // Flush before committing: QSaveFile::commit() can report success after a buffered write
    // failed (a full disk), and would then put a short file in place of the earlier one.
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        // The reason is taken before cancelWriting, which could change errno and the file's error
        // text.
        const QString reason = writeFailure(file, errno);
        file.cancelWriting();
        throw Error(path, QStringLiteral("cannot be written (%1)").arg(reason));
    }
    errno = 0;
    if (!file.commit()) {
        throw Error(path, QStringLiteral("cannot be written (%1)").arg(writeFailure(file, errno)));
    }
}

void copyReplacing(const QString& from, const QString& to) {
    std::optional<QByteArray> bytes = readIfExists(from);
    if (!bytes) throw Error(from, QStringLiteral("does not exist"));
    writeAtomically(to, *bytes);
}

void createFolder(const QString& path, const QString& problem) {
#ifdef Q_OS_WIN
    const std::filesystem::path native(path.toStdWString());
#else
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
#endif
    // std::filesystem, unlike QDir::mkpath, says why it failed.
    std::error_code error;
    std::filesystem::create_directories(native, error);
    std::error_code statError;
    // A path where something other than a folder stands must fail even when create_directories
    // reports no error.
    if (!error && !std::filesystem::is_directory(native, statError)) {
        error = statError ? statError : std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw Error(path, QStringLiteral("%1 (%2)").arg(
                              problem, QString::fromLocal8Bit(error.message().c_str())));
    }
}

// Opening a QSaveFile creates its temporary file beside the target, which tries the folder without
// changing a file already at the path; cancelWriting then has the temporary file discarded.
QString writeFailureReason(const QString& path) {
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) return probe.errorString();
    probe.cancelWriting();
    return QString();
}

}  // namespace qr::fileio
