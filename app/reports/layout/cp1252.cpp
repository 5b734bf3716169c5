/*
 * Turns UTF-16 code units into CP1252 bytes, by range where the byte equals the code and through a
 * small table for the rest.
 */
#include "reports/layout/cp1252.h"

#include <QChar>
#include <array>

namespace qr::layout::cp1252 {

namespace {

// The characters CP1252 puts in 0x80-0x9F, where Latin-1 has control codes.
struct Extra {
    char16_t unicode;
    unsigned char byte;
};
// Must stay sorted by code unit: encode rejects anything below the first entry and stops at the
// first larger one.
constexpr std::array<Extra, 27> kExtras{{
    {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F}, {0x017D, 0x8E},
    {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84},
    {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B},
    {0x203A, 0x9B}, {0x20AC, 0x80}, {0x2122, 0x99},
}};

}  // namespace

int encode(char16_t c) {
    if (c >= 0x20 && c < 0x7F) return c;
    if (c >= 0xA0 && c <= 0xFF) return c;
    // Tested after the Latin-1 range, so that the no-break space 0xA0 has already kept its own
    // byte.
    if (QChar::isSpace(c)) return 0x20;
    if (QChar::isLowSurrogate(c)) return kContinuation;
    if (c < kExtras.front().unicode) return kNoGlyph;
    for (const Extra& e : kExtras) {
        if (e.unicode == c) return e.byte;
        if (e.unicode > c) break;
    }
    return kNoGlyph;
}

QByteArray encodeLossy(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = encode(ch.unicode());
        // The first half of a surrogate pair has already given a question mark, so a pair yields
        // one, not two.
        if (b == kContinuation) continue;
        out.append(b == kNoGlyph ? '?' : static_cast<char>(b));
    }
    return out;
}

}  // namespace qr::layout::cp1252
