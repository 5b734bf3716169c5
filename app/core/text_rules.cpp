/*
 * Trims and collapses white space by one shared test, isWhiteSpace, so a byte-order mark counts as
 * a blank in both.
 */
#include "core/text_rules.h"

namespace qr::text {

QStringView trimmedView(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin])) ++begin;
    while (end > begin && isWhiteSpace(text[end - 1])) --end;
    // The result points into the caller's characters, which must outlive it.
    return text.sliced(begin, end - begin);
}

QString collapseWhiteSpace(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (QChar c : text) {
        if (isWhiteSpace(c)) {
            if (!inRun) out.append(QLatin1Char(' '));
            inRun = true;
        } else {
            out.append(c);
            inRun = false;
        }
    }
    return out;
}

}  // namespace qr::text
