#pragma once

#include <cstdint>

namespace qr::layout {

/// An sRGB colour. Reports name their colours by hex code, so it is built from 0xRRGGBB.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    /// Builds a colour from a 0xRRGGBB literal as the reports write them.
    static constexpr Rgb hex(std::uint32_t v) {
        return Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF),
                   static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>(v & 0xFF)};
    }
    friend constexpr bool operator==(Rgb a, Rgb b) = default;
};

inline constexpr Rgb kBlack = Rgb::hex(0x000000);

/// The two faces we print with: the standard PDF Helvetica fonts, never embedded.
enum class FontFace : std::uint8_t { Helvetica, HelveticaBold };

/// A face at a size in points; a text span and every drawn text run carry one.
struct Font {
    FontFace face = FontFace::Helvetica;
    double size = 10;

    static constexpr Font normal(double size) { return Font{FontFace::Helvetica, size}; }
    static constexpr Font bold(double size) { return Font{FontFace::HelveticaBold, size}; }
    friend constexpr bool operator==(Font a, Font b) = default;
};

/// A line style for borders, rules and table lines.
struct Stroke {
    double width = 1;
    Rgb color = kBlack;
    friend constexpr bool operator==(Stroke a, Stroke b) = default;
};

/// Space inside a box or a text cell, per side, in points.
struct Insets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr Insets all(double v) { return Insets{v, v, v, v}; }
    /// The common cell shape: the same left and right, the same top and bottom.
    static constexpr Insets symmetric(double horizontal, double vertical) {
        return Insets{horizontal, vertical, horizontal, vertical};
    }
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
};

/// Where something narrower than its room sits across the width.
enum class HAlign : std::uint8_t { Left, Center, Right };

/// Where something shorter than its room sits down the height; Stretch gives it all the height.
enum class VAlign : std::uint8_t { Top, Center, Bottom, Stretch };

}  // namespace qr::layout
