#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/errors.h"

namespace qr::fileio {

std::optional<QByteArray> readIfExists(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) throw Error(path, QStringLiteral("is a folder, not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Error(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    return bytes;
}

void forEachUtf8Line(const QByteArray& bytes, const QString& path,
                     const std::function<void(QString&&, qsizetype)>& onLine) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    qsizetype lineNumber = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
        ++lineNumber;
        QString line = decoder.decode(QByteArrayView(data + start, end - start));
        if (decoder.hasError()) {
            throw Error(path, QStringLiteral("line %1 is not valid UTF-8 text").arg(lineNumber));
        }
        onLine(std::move(line), lineNumber);
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(path, QStringLiteral("cannot be written (%1)").arg(file.errorString()));
    }
    if (file.write(bytes) != bytes.size()) {
        QString reason = file.errorString();
        file.cancelWriting();
        throw Error(path, QStringLiteral("cannot be written (%1)").arg(reason));
    }
    if (!file.commit()) {
        throw Error(path, QStringLiteral("cannot be written (%1)").arg(file.errorString()));
    }
}

void copyReplacing(const QString& from, const QString& to) {
    std::optional<QByteArray> bytes = readIfExists(from);
    if (!bytes) throw Error(from, QStringLiteral("does not exist"));
    writeAtomically(to, *bytes);
}

}  // namespace qr::fileio
