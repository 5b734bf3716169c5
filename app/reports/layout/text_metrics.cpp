#include "reports/layout/text_metrics.h"

#include <hpdf.h>

#include <array>
#include <memory>

#include "platform/errors.h"
#include "reports/layout/cp1252.h"

namespace qr::layout {

double TextMetrics::width(const Font& font, QStringView text) const {
    double sum = 0;
    for (QChar ch : text) sum += advance(font.face, ch.unicode());
    return sum * font.size / 1000.0;
}

double FixedMetrics::advance(FontFace, char16_t c) const {
    return cp1252::encode(c) == cp1252::kContinuation ? 0 : _advance;
}

namespace {

using WidthTable = std::array<std::uint16_t, 256>;

// Widths are read from libharu rather than copied from the font files so that layout and
// the PDF's own text positioning cannot disagree.
class HaruMetrics final : public TextMetrics {
public:
    HaruMetrics() {
        std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> doc(
            HPDF_New(nullptr, nullptr), &HPDF_Free);
        if (!doc) throw Error({}, QStringLiteral("libharu could not create a document"));
        read(doc.get(), "Helvetica", _tables[0]);
        read(doc.get(), "Helvetica-Bold", _tables[1]);
    }

    double advance(FontFace face, char16_t c) const override {
        const int b = cp1252::encode(c);
        if (b == cp1252::kContinuation) return 0;
        if (b == cp1252::kNoGlyph) return kNoGlyphAdvance;
        return _tables[face == FontFace::HelveticaBold ? 1 : 0][static_cast<unsigned>(b)];
    }

private:
    static void read(HPDF_Doc doc, const char* name, WidthTable& table) {
        HPDF_Font font = HPDF_GetFont(doc, name, "WinAnsiEncoding");
        if (!font) {
            throw Error({}, QStringLiteral("libharu has no font %1").arg(QLatin1String(name)));
        }
        table.fill(0);
        for (unsigned b = 0x20; b < 256; ++b) {
            const HPDF_BYTE text[2] = {static_cast<HPDF_BYTE>(b), 0};
            table[b] = static_cast<std::uint16_t>(HPDF_Font_TextWidth(font, text, 1).width);
        }
    }

    std::array<WidthTable, 2> _tables{};
};

}  // namespace

const TextMetrics& standardMetrics() {
    static const HaruMetrics metrics;
    return metrics;
}

}  // namespace qr::layout
