/*
 * Picks the typeface for a character and gives its width, trying Windows-1252 first, then DejaVu
 * Sans, then the CJK font, and falling back to U+FFFD. choose() makes the decision, and advance()
 * and printable() are derived from it, so a width belongs to the glyph that choose() names. Font
 * files load lazily through font(), once per typeface. characterAt() turns UTF-16 code units into
 * the characters that choose() takes.
 */
#include "reports/layout/font_choice.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/errors.h"
#include "reports/layout/cp1252.h"
#include "reports/layout/standard_widths.h"
#include "reports/layout/truetype_font.h"

namespace qr::layout {

namespace {

struct FontFile {
    const char* name;
    const char* debianFolder;
    const char* package;
};

constexpr FontFile kSans{"DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/",
                         "fonts-dejavu-core"};
constexpr FontFile kSansBold{"DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/",
                             "fonts-dejavu-core"};
constexpr FontFile kCjk{"DroidSansFallbackFull.ttf", "/usr/share/fonts/truetype/droid/",
                        "fonts-droid-fallback"};

// The Debian path is returned without checking that it exists, so a missing file shows up only
// when font() tries to load it. Without a QCoreApplication there is no program folder to ask for,
// and that step is skipped.
QString locate(const FontFile& file) {
    const QString name = QString::fromLatin1(file.name);
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
        if (QFileInfo::exists(beside + name)) return beside + name;
    }
    return QString::fromLatin1(file.debianFolder) + name;
}

const char* packageOf(Typeface typeface) {
    return typeface == Typeface::Cjk ? kCjk.package : kSans.package;
}

bool isBold(FontFace face) {
    return face == FontFace::HelveticaBold;
}

}  // namespace

FontFiles FontFiles::installed() {
    return FontFiles{locate(kSans), locate(kSansBold), locate(kCjk)};
}

FontChoice::FontChoice(FontFiles files) : _files(std::move(files)) {}

FontChoice::~FontChoice() = default;

const FontChoice& FontChoice::installed() {
    static const FontChoice choice(FontFiles::installed());
    return choice;
}

QString FontChoice::filePath(Typeface typeface) const {
    switch (typeface) {
        case Typeface::Sans:
            return _files.sans;
        case Typeface::SansBold:
            return _files.sansBold;
        case Typeface::Cjk:
            return _files.cjk;
        default:
            return QString();
    }
}

// The once_flag makes threads that need the same typeface wait for a single load, and later calls
// only read the slot. Asking for a standard typeface throws, because filePath() gives it no file.
const TrueTypeFont& FontChoice::font(Typeface typeface) const {
    const auto slot = std::size_t(typeface);
    // A file that fails to load leaves its flag unset: the next character asks again and
    // gets the same clear error rather than a missing font.
    std::call_once(_once[slot], [&] {
        const QString path = filePath(typeface);
        if (path.isEmpty()) {
            throw Error({}, QStringLiteral("Helvetica is not an embedded font"));
        }
        try {
            _fonts[slot] = std::make_unique<const TrueTypeFont>(TrueTypeFont::load(path));
        } catch (const Error& e) {
            // Rethrown with the same file and problem, plus the Debian package that supplies the
            // font.
            throw Error(e.file(), QStringLiteral("%1; the reports print the characters that "
                                                 "Helvetica lacks with it (Debian package %2)")
                                      .arg(e.problem(), QLatin1String(packageOf(typeface))));
        }
    });
    return *_fonts[slot];
}

FontChoice::Choice FontChoice::choose(FontFace face, char32_t c) const {
    // The test comes before the cast to char16_t, which would drop the high bits: U+10041 would
    // become 0x0041 and print as "A".
    if (c <= 0xFFFF) {
        const int byte = cp1252::encode(char16_t(c));
        if (byte >= 0) {
            return Choice{isBold(face) ? Typeface::HelveticaBold : Typeface::Helvetica, c,
                          std::uint16_t(byte)};
        }
    }
    const Typeface sans = isBold(face) ? Typeface::SansBold : Typeface::Sans;
    if (c != kSecondHalf) {
        // Glyph 0 means the font lacks the character, so the search moves on. The CJK file is read
        // only once DejaVu Sans has failed.
        if (const std::uint16_t glyph = font(sans).glyphFor(c)) return Choice{sans, c, glyph};
        if (const std::uint16_t glyph = font(Typeface::Cjk).glyphFor(c))
            return Choice{Typeface::Cjk, c, glyph};
    }
    return Choice{sans, kReplacementCharacter, font(sans).glyphFor(kReplacementCharacter)};
}

double FontChoice::advance(FontFace face, char32_t c) const {
    // The first unit of a surrogate pair already carries the full width, so a sum over code units
    // counts the pair once.
    if (c == kSecondHalf) return 0;
    const Choice choice = choose(face, c);
    switch (choice.typeface) {
        case Typeface::Helvetica:
            return kHelveticaWidths[choice.code];
        case Typeface::HelveticaBold:
            return kHelveticaBoldWidths[choice.code];
        default:
            return font(choice.typeface).advance(choice.code);
    }
}

bool FontChoice::printable(char32_t c) const {
    return choose(FontFace::Helvetica, c).character == c;
}

// For "A" followed by U+1F600, stored as D83D DE00, indexes 0, 1 and 2 give "A", U+1F600 and
// kSecondHalf. The index must lie within the text.
char32_t characterAt(QStringView text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    if (!QChar::isSurrogate(unit)) return unit;
    if (QChar::isHighSurrogate(unit)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            return QChar::surrogateToUcs4(unit, text[i + 1].unicode());
        return kReplacementCharacter;
    }
    if (i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) return kSecondHalf;
    return kReplacementCharacter;
}

// One unit at or above U+0300, surrogates included, normalizes the whole text. Composing can
// shorten it, so indexes into the original text do not carry over to the result.
QString composed(QString text) {
    const QChar* data = text.constData();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (data[i].unicode() >= 0x300) return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

}  // namespace qr::layout
