#pragma once

#include <QString>
#include <QStringView>

namespace qr::text {

/// White space as the product treats it: the Unicode White_Space characters and the byte-order
/// mark U+FEFF, which QChar::isSpace does not count.
inline bool isWhiteSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

/// The view without white space (as above) at either end.
QStringView trimmedView(QStringView text);
inline QString trimmed(QStringView text) {
    return trimmedView(text).toString();
}

/// Every run of white space replaced by one space; nothing else changes.
QString collapseWhiteSpace(QStringView text);

/// True when the text, trimmed, is empty.
inline bool isBlank(QStringView text) {
    return trimmedView(text).isEmpty();
}

}  // namespace qr::text
