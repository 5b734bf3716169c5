/*
 * Adds up character advances into text widths in points; the standard metrics take printable ASCII
 * from built-in tables and ask the installed fonts for the rest.
 */
#include "reports/layout/text_metrics.h"

#include "reports/layout/font_choice.h"
#include "reports/layout/standard_widths.h"

namespace qr::layout {

double TextMetrics::width(const Font& font, QStringView text) const {
    double sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) sum += advance(font.face, characterAt(text, i));
    // Advances are thousandths of the font size, so one of 500 at size 8 adds 4 points.
    return sum * font.size / 1000.0;
}

double FixedMetrics::advance(FontFace, char32_t c) const {
    return c == kSecondHalf ? 0 : _advance;
}

namespace {

class StandardMetrics final : public TextMetrics {
public:
    double advance(FontFace face, char32_t c) const override {
        // Printable ASCII, nearly every character of a report, without asking the fonts.
        if (c >= 0x20 && c < 0x7F) {
            return (face == FontFace::HelveticaBold ? kHelveticaBoldWidths : kHelveticaWidths)[c];
        }
        return FontChoice::installed().advance(face, c);
    }
};

}  // namespace

const TextMetrics& standardMetrics() {
    // Built on the first call and kept until the program ends.
    static const StandardMetrics metrics;
    return metrics;
}

}  // namespace qr::layout
