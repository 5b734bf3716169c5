#pragma once

#include <QStringView>

#include "reports/layout/style.h"

namespace qr::layout {

/// How wide a character the fonts cannot show is drawn (as an empty box), in 1/1000 em.
inline constexpr double kNoGlyphAdvance = 600;

/// Text widths, kept behind an interface so layout tests can use simple fixed widths while
/// real documents use the widths the PDF viewer will use.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;

    /// The advance of one UTF-16 code unit in 1/1000 em. The second half of a surrogate pair
    /// advances 0, so a pair counts as one (boxed) character.
    virtual double advance(FontFace face, char16_t c) const = 0;

    /// The width of a text in points at the font's size.
    double width(const Font& font, QStringView text) const;
};

/// Every character the same width (default half an em): widths in tests are then easy to
/// work out by hand.
class FixedMetrics final : public TextMetrics {
public:
    explicit FixedMetrics(double advancePerMille = 500) : _advance(advancePerMille) {}
    double advance(FontFace face, char16_t c) const override;

private:
    double _advance;
};

/// The Helvetica and Helvetica-Bold widths as libharu reports them for WinAnsiEncoding,
/// read once per process. Text blocks use these unless given other metrics.
const TextMetrics& standardMetrics();

}  // namespace qr::layout
