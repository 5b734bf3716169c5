#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace qr::fileio {

/// The whole content of the file, or nothing when no file exists at the path (a folder there
/// counts as no file). Throws qr::Error naming the file when it exists but cannot be read.
std::optional<QByteArray> readIfExists(const QString& path);

/// Calls `onLine(text, lineNumber)` for every line of UTF-8 bytes, numbered from 1. Lines end at
/// LF, CR LF or a lone CR; the break is not part of the line, and a break at the very end does
/// not start another line. Throws qr::Error naming `path` and the line when the bytes of a line
/// are not valid UTF-8. An initial byte-order mark is kept as text. `firstLineNumber` numbers
/// the first line when the bytes are a part of a file that starts with whole lines.
void forEachUtf8Line(QByteArrayView bytes, const QString& path,
                     const std::function<void(QString&& line, qsizetype lineNumber)>& onLine,
                     qsizetype firstLineNumber = 1);

/// Like forEachUtf8Line, but hands over each line's bytes undecoded (after checking that they
/// are valid UTF-8), for callers that only copy lines.
void forEachUtf8LineBytes(
    QByteArrayView bytes, const QString& path,
    const std::function<void(QByteArrayView line, qsizetype lineNumber)>& onLine,
    qsizetype firstLineNumber = 1);

/// The number of lines in `bytes` counted as forEachUtf8Line counts them.
qsizetype lineCount(QByteArrayView bytes);

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
/// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);
/// Where the bytes stop being well-formed UTF-8: the offset of the first byte of the first bad
/// sequence, or -1 when they are UTF-8 throughout.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

/// Writes the bytes to the path whole and atomically: either the new content is there, or the
/// earlier file is untouched. Throws qr::Error naming the path and the reason.
void writeAtomically(const QString& path, const QByteArray& bytes);
/// The same for a file made of pieces, written one after another without joining them first.
void writeAtomically(const QString& path, const QList<QByteArray>& pieces);

/// Copies a file over any file at the destination, atomically. Throws qr::Error on failure.
void copyReplacing(const QString& from, const QString& to);

/// Creates the folder at `path` with any missing parents; a folder already there is kept.
/// Throws qr::Error naming the folder, `problem` ("the folder could not be created") and, in
/// brackets, the system's reason ("Read-only file system").
void createFolder(const QString& path, const QString& problem);

/// The system's reason why no file can be written at `path` ("Permission denied"), found by
/// trying; for failures of interfaces that say only that something went wrong. The empty text
/// when a file could be written there after all.
QString writeFailureReason(const QString& path);

}  // namespace qr::fileio
