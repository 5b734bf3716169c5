/*
 * Checks which font draws each character and that measuring agrees with drawing. FontChoice tries
 * the Helvetica face asked for, then a Sans and a CJK font read from files, and falls back to the
 * replacement character. Text is composed first and walked by UTF-16 position, so accents and
 * surrogate pairs count as single characters. The last test closes the loop: it writes a PDF with
 * PdfCanvas and compares the word edges that pdftotext reports with the widths from
 * standardMetrics. It needs pdftotext, and the font choice tests need the installed font files.
 */
#include "reports/layout/font_choice.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/file_io.h"
#include "reports/layout/pdf_canvas.h"
#include "reports/layout/text_block.h"
#include "reports/layout/text_metrics.h"
#include "reports/layout/truetype_font.h"

namespace qr::layout {
namespace {

TEST(FontChoiceTest, EachCharacterGoesToTheFirstFontThatHasIt) {
    const FontChoice& fonts = FontChoice::installed();
    // Each row gives the character, the face asked for, the typeface expected to draw it and the
    // character expected to be drawn. The last differs from the first where no font has the
    // character; the replacement then still follows the weight asked for, Sans or SansBold.
    const struct {
        char32_t c;
        FontFace face;
        Typeface typeface;
        char32_t drawn;
    } cases[] = {
        {U'A', FontFace::Helvetica, Typeface::Helvetica, U'A'},
        {U'é', FontFace::Helvetica, Typeface::Helvetica, U'é'},
        {U'€', FontFace::HelveticaBold, Typeface::HelveticaBold, U'€'},
        {U'\t', FontFace::Helvetica, Typeface::Helvetica, U'\t'},  // drawn as a space
        {U'ā', FontFace::Helvetica, Typeface::Sans, U'ā'},
        {U'Ł', FontFace::HelveticaBold, Typeface::SansBold, U'Ł'},
        {U'ễ', FontFace::Helvetica, Typeface::Sans, U'ễ'},
        {U'Ω', FontFace::Helvetica, Typeface::Sans, U'Ω'},
        {U'Ч', FontFace::Helvetica, Typeface::Sans, U'Ч'},
        {U'北', FontFace::Helvetica, Typeface::Cjk, U'北'},
        {U'京', FontFace::HelveticaBold, Typeface::Cjk, U'京'},  // the CJK font has no bold
        {U'\U0001F998', FontFace::Helvetica, Typeface::Sans, kReplacementCharacter},
        {U'\U0001F998', FontFace::HelveticaBold, Typeface::SansBold, kReplacementCharacter},
        {U'\u0001', FontFace::Helvetica, Typeface::Sans, kReplacementCharacter},
    };
    for (const auto& c : cases) {
        const FontChoice::Choice choice = fonts.choose(c.face, c.c);
        EXPECT_EQ(choice.typeface, c.typeface) << std::hex << quint32(c.c);
        EXPECT_EQ(choice.character, c.drawn) << std::hex << quint32(c.c);
        // printable must agree with choose: it is true exactly when the character is drawn as
        // itself and not replaced.
        EXPECT_EQ(fonts.printable(c.c), c.drawn == c.c) << std::hex << quint32(c.c);
        if (c.typeface != Typeface::Helvetica && c.typeface != Typeface::HelveticaBold) {
            // Glyph 0 of a TrueType font is its "missing" box, so a zero code would mean the font
            // was picked without having the character. The Helvetica faces are left out because
            // they are not read from such a file.
            EXPECT_NE(choice.code, 0) << "a real glyph, not the missing one";
        }
    }
}

TEST(FontChoiceTest, AMissingFontFileIsAnErrorNamingItAndItsPackage) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("DejaVuSans.ttf"));
    // All three paths are the same missing file, so whichever file the lookup opens first is the
    // one the error has to name.
    FontChoice fonts(FontFiles{missing, missing, missing});
    // Passes with no file present, which shows that files are not read on construction or for
    // characters Helvetica has.
    EXPECT_EQ(fonts.choose(FontFace::Helvetica, U'A').typeface, Typeface::Helvetica)
        << "Helvetica needs no file";
    // The second attempt shows that a failed load is reported again, and is not remembered as a
    // loaded font.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            fonts.choose(FontFace::Helvetica, U'ā');
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), missing);
            EXPECT_TRUE(e.problem().contains(QStringLiteral("fonts-dejavu-core")))
                << e.message().toStdString();
        }
    }
}

TEST(FontChoiceTest, AFileThatIsNoFontIsAnErrorNamingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fake.ttf"));
    fileio::writeAtomically(path, QByteArray("\x00\x01\x00\x00\x00\x09 not a font", 20));
    try {
        TrueTypeFont::load(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), path);
    }
}

TEST(FontChoiceTest, TextsAreComposedBeforeTheyAreMeasured) {
    // Here é is an e followed by one combining mark, and ễ an e followed by two. Composing turns
    // each sequence into the single character that fonts have a glyph and a width for.
    const QString decomposed = QStringLiteral("Cafe\u0301 Nguye\u0302\u0303n");
    EXPECT_EQ(composed(decomposed), QStringLiteral("Café Nguyễn"));
    const QString plain = QString::fromLatin1("Kettle 2L");
    // Compares the data pointers, not the contents: equal pointers mean the result still shares
    // the original's buffer.
    EXPECT_EQ(composed(plain).constData(), plain.constData()) << "plain texts are not copied";
    // The block gets the decomposed text and has to compose it by itself. A width of 1000 keeps it
    // on one line.
    const TextBlock block({Span{decomposed, Font::normal(10)}}, TextOptions{});
    EXPECT_EQ(block.lines(1000), QStringList{QStringLiteral("Café Nguyễn")});
}

TEST(FontChoiceTest, SurrogatePairsAreOneCharacter) {
    const QString text = QStringLiteral("a\U0001F998b");
    // The text is four UTF-16 units long: a at 0, the pair at 1 and 2, b at 3. Index 1 yields the
    // whole character and index 2 a marker, so a loop over the units counts the pair once.
    EXPECT_EQ(characterAt(text, 1), U'\U0001F998');
    EXPECT_EQ(characterAt(text, 2), kSecondHalf);
    // A first half with no second half after it is not a character, so it is replaced, and the b
    // that follows is not swallowed.
    const QString lone = QString(QChar(0xD83E)) + QStringLiteral("b");
    EXPECT_EQ(characterAt(lone, 0), kReplacementCharacter);
    const TextMetrics& m = standardMetrics();
    // No font has this character, so its width is that of the one replacement character drawn for
    // it, not of two.
    EXPECT_DOUBLE_EQ(m.width(Font::normal(10), text),
                     m.width(Font::normal(10), QStringLiteral("a\uFFFDb")));
}

// Layout measures every character with the font that draws it: each word of mixed scripts
// ends, as a PDF reader measures it from the file's widths, where layout said it would.
TEST(FontChoiceTest, WordsEndWhereTheirMeasuredWidthsSay) {
    const QStringList words{QStringLiteral("xWhangārei"), QStringLiteral("xŁódź"),
                            QStringLiteral("xNguyễn"),    QStringLiteral("xΩμέγα"),
                            QStringLiteral("xЧайник"),    QStringLiteral("x北京"),
                            QStringLiteral("xplain")};
    PdfCanvas canvas;
    canvas.beginPage(QSizeF(595.276, 841.89));
    const TextMetrics& metrics = standardMetrics();
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Even words are normal and odd ones bold, so both weights are covered. The checking loop
        // below must pick the font by the same rule, or it would compare with the wrong widths.
        const Font font = i % 2 ? Font::bold(12) : Font::normal(12);
        canvas.drawText(QPointF(40, 60 + 30 * i), words[i], font, kBlack);
    }
    canvas.endPage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.pdf"));
    fileio::writeAtomically(path, canvas.toBytes());
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // This is also false when pdftotext could not be started, so a missing reader fails the test
    // here.
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString out = QString::fromUtf8(reader.readAllStandardOutput());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Font font = i % 2 ? Font::bold(12) : Font::normal(12);
        // Captures the left and right edges of the word's box. The word is escaped because it
        // becomes part of the pattern.
        const QRegularExpression box(
            QStringLiteral(
                R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" [^>]*>%1</word>)re")
                .arg(QRegularExpression::escape(words[i])));
        const QRegularExpressionMatch m = box.match(out);
        ASSERT_TRUE(m.hasMatch()) << words[i].toStdString() << "\n" << out.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), 40, 0.01) << words[i].toStdString();
        // The word was drawn at x = 40, so its right edge is 40 plus the measured width. A
        // character measured with one font and drawn with another would move this edge.
        EXPECT_NEAR(m.captured(2).toDouble(), 40 + metrics.width(font, words[i]), 0.01)
            << words[i].toStdString();
    }
}

}  // namespace
}  // namespace qr::layout
