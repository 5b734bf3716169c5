/*
 * Copies raw fuzzer input into Qt bytes, judges bytes as UTF-8, and reports a finding by ending
 * the process.
 */
#include "fuzz_support.h"

#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>

namespace qr::fuzz {

QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

bool qtAcceptsUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error, not a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

void fail(const QString& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QString shown(QStringView text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            out.append(c);
        } else {
            out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace qr::fuzz
