/*
 * Checks how single UTF-16 units are turned into CP1252 codes, including units that have none.
 */
#include "reports/layout/cp1252.h"

#include <gtest/gtest.h>

namespace qr::layout {
namespace {

TEST(Cp1252Test, MapsEachRangeOfUtf16) {
    struct Case {
        char16_t in;
        int out;
    };
    // A tab becomes a space. Of a surrogate pair, the first half reports the missing glyph and the
    // second only continues it, so the pair counts once.
    for (const Case c :
         {Case{u'A', 0x41}, Case{u'°', 0xB0}, Case{u'²', 0xB2}, Case{u'é', 0xE9}, Case{u'ÿ', 0xFF},
          Case{u'€', 0x80}, Case{u'–', 0x96}, Case{u'™', 0x99}, Case{u'Ÿ', 0x9F}, Case{u'\t', 0x20},
          Case{u'\u00A0', 0xA0}, Case{u'\u0081', cp1252::kNoGlyph}, Case{u'Ω', cp1252::kNoGlyph},
          Case{u'\u0000', cp1252::kNoGlyph}, Case{u'\uFFFF', cp1252::kNoGlyph},
          Case{0xD83D, cp1252::kNoGlyph}, Case{0xDE00, cp1252::kContinuation}}) {
        EXPECT_EQ(cp1252::encode(c.in), c.out) << std::hex << int(c.in);
    }
}

}  // namespace
}  // namespace qr::layout
