// Small helpers shared by the fuzz targets.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace qr::fuzz {

/// The fuzzer's input as bytes (a copy, so that reads past the end are caught by the sanitizer
/// on a buffer of exactly this size).
QByteArray bytesOf(const uint8_t* data, size_t size);

/// True when Qt's own UTF-8 decoder takes the bytes without an error: the independent judge
/// the reader's validity check is compared with.
bool qtAcceptsUtf8(const QByteArray& bytes);

/// Prints "FINDING: what" with the input's size and aborts, so libFuzzer saves the input.
[[noreturn]] void fail(const QString& what);

/// `text` with every character that is not printable ASCII shown as \uXXXX, for messages.
QString shown(QStringView text);

}  // namespace qr::fuzz
