#pragma once

#include <QStringView>

namespace qr::layout::cp1252 {

/// The standard fonts are driven with WinAnsiEncoding, one byte per character, so every text
/// we draw or measure goes through this mapping from UTF-16.

/// Marks a character the standard fonts lack; FontChoice draws it in a fallback font.
inline constexpr int kNoGlyph = -1;
/// Marks the second half of a surrogate pair, which is read with the first as one character.
inline constexpr int kContinuation = -2;

/// The CP1252 byte for one UTF-16 code unit; white space of any kind maps to a plain space
/// (0x20) except the no-break space, which keeps its own byte.
int encode(char16_t c);

}  // namespace qr::layout::cp1252
