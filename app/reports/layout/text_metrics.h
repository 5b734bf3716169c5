#pragma once

#include <QStringView>

#include "reports/layout/style.h"

namespace qr::layout {

/// Text widths, kept behind an interface so layout tests can use simple fixed widths while
/// real documents use the widths the PDF viewer will use.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;

    /// The advance of one character in 1/1000 em. Callers walk texts with `characterAt`: the
    /// second half of a surrogate pair (kSecondHalf) advances 0, so a pair counts once.
    virtual double advance(FontFace face, char32_t c) const = 0;

    /// The width of a text in points at the font's size.
    double width(const Font& font, QStringView text) const;
};

/// Every character the same width (default half an em): widths in tests are then easy to
/// work out by hand.
class FixedMetrics final : public TextMetrics {
public:
    explicit FixedMetrics(double advancePerMille = 500) : _advance(advancePerMille) {}
    double advance(FontFace face, char32_t c) const override;

private:
    double _advance;
};

/// The widths the PDF is drawn with: Helvetica and Helvetica-Bold for what Windows-1252 has,
/// and for other characters the font FontChoice::installed() draws them in. Text blocks use
/// these unless given other metrics.
const TextMetrics& standardMetrics();

}  // namespace qr::layout
