#pragma once

#include <array>
#include <cstdint>

namespace qr::layout {

/// The advance widths, in 1/1000 em, of the standard Helvetica and Helvetica-Bold fonts for
/// each byte of WinAnsiEncoding (0 where the encoding has no character). PDF viewers set the
/// standard fonts with these metrics, so layout measures with them too.
extern const std::array<std::uint16_t, 256> kHelveticaWidths;
extern const std::array<std::uint16_t, 256> kHelveticaBoldWidths;

}  // namespace qr::layout
