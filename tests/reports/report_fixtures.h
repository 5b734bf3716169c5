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

#include "models/appliance.h"
#include "models/report_context.h"
#include "models/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/recording_canvas.h"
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
