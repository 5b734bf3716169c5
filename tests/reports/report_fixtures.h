#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "recording_canvas.h"
#include "reports/layout/block.h"
#include "reports/layout/text_metrics.h"
#include "test_support.h"

namespace qr::testing {

/// What a PDF reader printed, and how it ended.
struct ToolRun {
    int exitCode = -1;
    QString out;
};

/// Runs one of the PDF readers; a reader that cannot run fails the test rather than letting
/// it pass quietly.
inline ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString()
                      << " did not run: " << process.errorString().toStdString();
        return {};
    }
    return ToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

/// The text of each page as `pdftotext -layout` reads it.
inline QStringList pdfPages(const QString& path) {
    const ToolRun run = runTool(QStringLiteral("pdftotext"), {"-layout", path, "-"});
    EXPECT_EQ(run.exitCode, 0);
    QStringList pages = run.out.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

/// The page content streams, uncompressed, so drawing operators can be searched.
inline QString pdfContent(const QString& path, const QString& scratch) {
    const ToolRun run =
        runTool(QStringLiteral("qpdf"), {"--qdf", "--object-streams=disable", path, scratch});
    EXPECT_EQ(run.exitCode, 0);
    return QString::fromLatin1(readFile(scratch));
}

/// The fonts a PDF uses, as `pdffonts` lists them: the name, then " (embedded)" for a font
/// whose program is in the file; in name order.
inline QStringList pdfFonts(const QString& path) {
    const ToolRun run = runTool(QStringLiteral("pdffonts"), {path});
    EXPECT_EQ(run.exitCode, 0);
    QStringList fonts;
    for (const QString& line : run.out.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() < 7) continue;
        fonts << columns[0] + (columns[4] == QLatin1String("yes") ? " (embedded)" : "");
    }
    fonts.sort();
    return fonts;
}

/// The sum of the counts of every "sub-total: N" line in a text.
inline int sumOfSubTotals(const QString& text) {
    int sum = 0;
    auto it = QRegularExpression(QStringLiteral("sub-total: (\\d+)")).globalMatch(text);
    while (it.hasNext()) sum += it.next().captured(1).toInt();
    return sum;
}

/// Checks that every page ends with its "Page N of M" and that every page after the first
/// begins with the column headings (as one line of words separated by single spaces).
inline void expectPagesNumberedWithHeadingsRepeated(const QStringList& pages,
                                                    const QString& headings) {
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())))
            << "page " << i + 1;
        if (i == 0) continue;
        const QString top = pages[i].trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
        EXPECT_EQ(top, headings) << "page " << i + 1;
    }
}

/// A one-colour image file of the given pixel size.
inline QByteArray pngOfSize(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

/// The PDF files in a folder, by name.
inline QStringList pdfFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

/// A record with the fields the grouped reports print.
inline Appliance record(const QString& testId, const QString& building, const QString& room,
                        const QString& result = QStringLiteral("Pass"),
                        const QString& operatorName = QString()) {
    Appliance a;
    a.testId = testId;
    a.building = building;
    a.room = room;
    a.result = result;
    a.operatorName = operatorName;
    a.date = QStringLiteral("12/03/2024 09:30");
    a.period = QStringLiteral("12");
    a.applianceName = QStringLiteral("Kettle");
    a.brand = QStringLiteral("Bosch");
    a.retestDate = QStringLiteral("12/03/2025");
    a.failReason = QStringLiteral("Damaged plug");
    return a;
}

/// Draws a block at a width on a recording canvas, as a page would.
inline layout::RecordingCanvas drawn(const layout::BlockPtr& block, double width) {
    layout::RecordingCanvas canvas;
    canvas.beginPage(QSizeF(width, 2000));
    block->draw(canvas, QRectF(0, 0, width, block->measure(width)));
    canvas.endPage();
    return canvas;
}

/// The text operations drawn, in order.
inline std::vector<layout::CanvasOp> textOps(const layout::RecordingCanvas& canvas) {
    return canvas.ops(layout::CanvasOp::Kind::Text);
}

/// The content width of an A4 page (595.2756 points wide) at the reports' two margins.
constexpr double kContentWidth24 = 547.2756;  // the Register and Fails reports
constexpr double kContentWidth22 = 551.2756;  // the other four

// Text geometry in Helvetica, as a reader would measure it, for tests of where texts land.
// A line is 1.2 em high; the glyphs (0.925 em from descender to ascender) sit in its middle,
// so the baseline is 0.1375 + 0.718 em below the line's top.

/// The height of one line of text of `size` points.
constexpr double lineHeight(double size) {
    return size * 1.2;
}

/// The top of the line a drawn text sits on.
inline double lineTop(const layout::CanvasOp& text) {
    return text.from.y() - text.font.size * (0.1375 + 0.718);
}

/// Where a drawn text ends on the right, by the standard Helvetica widths.
inline double rightEdge(const layout::CanvasOp& text) {
    return text.from.x() + layout::standardMetrics().width(text.font, text.text);
}

/// A report written for a testing company and a site into a temporary folder, with no logo
/// until a test gives one. Nothing is read from or written to the user's settings or documents.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        _context.settings.companyName = QStringLiteral("Spark Testing Ltd");
        _context.settings.emailAddress = QStringLiteral("office@spark.test");
        _context.settings.phoneNumber = QStringLiteral("01234 567890");
        _context.logoPath = _dir.filePath(QStringLiteral("logo.png"));
        _context.outputFolder = _dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(_context.outputFolder));
    }

    /// A path in the temporary folder, outside the output folder.
    QString tempPath(const QString& name) const { return _dir.filePath(name); }
    /// The PDF files written so far, by name.
    QStringList writtenFiles() const { return pdfFilesIn(_context.outputFolder); }

    QTemporaryDir _dir;
    ReportContext _context;
    SiteDetails _site{QStringLiteral("Riverside School"), QStringLiteral("1 Mill Lane"),
                      QStringLiteral("0161 000 111"), QStringLiteral("site@river.test"),
                      QStringLiteral("Not printed")};
};

}  // namespace qr::testing
