#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "reports/layout/style.h"

namespace qr::layout {

class TrueTypeFont;

/// The fonts that text is drawn in. A span asks for Helvetica or Helvetica-Bold; each of its
/// characters is drawn in the first of these that has it:
/// - Helvetica / Helvetica-Bold, the PDF standard fonts, for what Windows-1252 has;
/// - DejaVu Sans / DejaVu Sans Bold (Latin, Greek, Cyrillic, Vietnamese and more);
/// - a CJK font (Droid Sans Fallback; it has no bold) for Chinese and Japanese.
/// A character none of them has (Korean Hangul but for a few syllables, Thai, the Indic
/// scripts, newer emoji) is drawn as U+FFFD, the replacement character, in DejaVu Sans.
/// Characters are drawn one by one, left to right, unshaped: Arabic and Hebrew print their
/// letters unjoined and in the order they are stored.
enum class Typeface : std::uint8_t { Helvetica, HelveticaBold, Sans, SansBold, Cjk };
inline constexpr int kTypefaceCount = 5;

/// What a character no font has is drawn as.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// The font files of the typefaces that are not standard PDF fonts.
struct FontFiles {
    QString sans;
    QString sansBold;
    QString cjk;

    /// The files of this installation: those in a "fonts" folder beside the program when it
    /// has one (a build for a system without the fonts), else Debian's
    /// (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, DejaVuSans-Bold.ttf, and
    /// /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf).
    static FontFiles installed();
};

/// Decides which typeface draws each character and how wide it is. Every canvas asks the same
/// choice, so the PDF writer, the layout's measuring and a screen preview draw the same
/// characters in the same fonts. A font file is read the first time a character needs it;
/// a file that cannot be read is an error naming it (qr::Error). Safe to share between threads.
///
/// A screen canvas draws a run as follows: split it with `choose` into runs of one typeface;
/// draw the Helvetica runs in a Helvetica-metric font, and the others with the file of
/// `filePath` (QFontDatabase::addApplicationFont), drawing `Choice::character` (U+FFFD in
/// place of what no font has). `advance` gives each character's width.
class FontChoice {
public:
    explicit FontChoice(FontFiles files);
    ~FontChoice();
    FontChoice(const FontChoice&) = delete;
    FontChoice& operator=(const FontChoice&) = delete;

    /// The choice with the fonts of this installation, shared by the whole program.
    static const FontChoice& installed();

    /// How one character is drawn.
    struct Choice {
        Typeface typeface;
        /// The character drawn: the one asked for, or kReplacementCharacter.
        char32_t character;
        /// The CP1252 byte for the standard fonts, the glyph number for the others.
        std::uint16_t code;
    };
    /// How `c` in a span of `face` is drawn. White space is drawn as a Helvetica space.
    Choice choose(FontFace face, char32_t c) const;
    /// The advance of `c` in a span of `face`, in 1/1000 em, in the font that draws it.
    double advance(FontFace face, char32_t c) const;
    /// False when no font has `c`, so it prints as the replacement character.
    bool printable(char32_t c) const;

    /// The file of an embedded typeface (empty for the standard ones).
    QString filePath(Typeface typeface) const;
    /// The font of an embedded typeface, read on first use. Throws qr::Error naming the file.
    const TrueTypeFont& font(Typeface typeface) const;

private:
    FontFiles _files;
    mutable std::array<std::once_flag, kTypefaceCount> _once;
    mutable std::array<std::unique_ptr<const TrueTypeFont>, kTypefaceCount> _fonts;
};

/// The character that starts at code unit `i` of `text`: a surrogate pair read as one
/// character, kSecondHalf for the second unit of a pair, and a lone surrogate as
/// kReplacementCharacter.
char32_t characterAt(QStringView text, qsizetype i);
inline constexpr char32_t kSecondHalf = 0xFFFFFFFF;

/// The text in Unicode's composed form (NFC), so that "e" followed by a combining acute accent
/// is measured and drawn as the one character "é". Texts of characters below U+0300 are
/// returned as they are without a copy.
QString composed(QString text);

}  // namespace qr::layout
