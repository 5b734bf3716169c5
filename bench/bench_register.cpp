// Times the Appliance Register on generated exports of 10,000 and 100,000 records, reports the
// peak memory, and compares with drawing the same cell texts straight onto the PDF canvas
// without the layout layer (the floor for any layout on top of our PDF writer). The Retest Due
// report of the same records is timed beside the register. Usage: bench_register [--out FILE] [rows
// ...]   (default: 10000 100000); --out keeps the last register written, to look at;
// --keep-pages keeps its layout as the preview does and says what that holds.
#include <sys/resource.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "core/records/report_context.h"
#include "core/records/report_csv_adapter.h"
#include "export_generator.h"
#include "platform/errors.h"
#include "reports/appliance_register_report.h"
#include "reports/layout/pdf_canvas.h"
#include "reports/report_frame.h"
#include "reports/retest_due_report.h"
#include "reports/written_reports.h"

namespace {

// The memory the process holds now (Linux).
double currentRssMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The same seven cell texts per record at the register's column positions, one line per
// record, 8-point Helvetica, red or black, drawn straight onto the PDF canvas; a new page
// when the next line would not fit. No layout, wrapping, grouping, headings or footers: only
// what any PDF of these cells must cost with our writer.
QByteArray rawCanvas(const QList<qr::Appliance>& records) {
    using namespace qr::layout;
    PdfCanvas canvas;
    const QSizeF a4(595.2756, 841.8898);
    const double margin = 24, rowHeight = 8 * 1.2 + 4;
    const auto factors = qr::ApplianceRegisterReport::colWidths();
    double factorSum = 0;
    for (const auto& f : factors) factorSum += f.second;
    std::vector<double> columnX;
    double x = margin;
    for (const auto& f : factors) {
        columnX.push_back(x + 4);
        x += 547.2756 * f.second / factorSum;
    }
    bool open = false;
    double y = 0;
    for (const qr::Appliance& record : records) {
        if (!open || y + rowHeight > a4.height() - margin) {
            if (open) canvas.endPage();
            canvas.beginPage(a4);
            open = true;
            y = margin;
        }
        const Rgb color = record.isFailed() ? Rgb::hex(0xF44336) : kBlack;
        const QStringList cells = qr::ApplianceRegisterReport::cellTexts(record);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            canvas.drawText(QPointF(columnX[std::size_t(c)], y + 2 + 7), cells[c], Font::normal(8),
                            color);
        }
        y += rowHeight;
    }
    if (open) canvas.endPage();
    return canvas.toBytes();
}

QByteArray logoPng() {
    QImage image(300, 120, QImage::Format_ARGB32);
    image.fill(QColor(247, 49, 4, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void runCase(int rows, const QTemporaryDir& dir, const qr::ReportContext& context,
             const QString& keep) {
    const QString csv = dir.filePath(QStringLiteral("export_%1.csv").arg(rows));
    qr::bench::ExportOptions options;
    options.rows = rows;
    qr::bench::writeExport(csv, options);
    QList<qr::Appliance> records = qr::parseCsvToAppliances(csv);
    const double beforeMb = peakRssMb();
    const double beforeNowMb = currentRssMb();

    QElapsedTimer timer;
    timer.start();
    const QString path = qr::ApplianceRegisterReport::generate(
        records,
        qr::SiteDetails{"Riverside School", "1 Mill Lane", "0161 000 111", "site@river.test", ""},
        context);
    const double registerS = timer.nsecsElapsed() / 1e9;
    const double peakMb = peakRssMb();
    const qint64 fileBytes = QFile(path).size();
    if (context.keepPages) {
        // What the preview's kept layout costs: the memory held now, the records and the
        // layout kept for the preview, against the records alone before.
        const auto pages = qr::WrittenReports::find(path);
        std::printf(
            "%7d records: %d pages kept for the preview; %.0f MB held (%.0f MB before "
            "generate)\n",
            rows, pages ? pages->pageCount() : 0, currentRssMb(), beforeNowMb);
        qr::WrittenReports::clear();
    }
    if (!keep.isEmpty()) QFile::remove(keep);
    if (keep.isEmpty() || !QFile::rename(path, keep)) QFile::remove(path);

    timer.restart();
    const QString duePath = qr::RetestDueReport::generate(
        records,
        qr::SiteDetails{"Riverside School", "1 Mill Lane", "0161 000 111", "site@river.test", ""},
        context);
    const double dueS = timer.nsecsElapsed() / 1e9;
    const double duePeakMb = peakRssMb();
    const qint64 dueBytes = QFile(duePath).size();
    QFile::remove(duePath);

    timer.restart();
    const QByteArray raw = rawCanvas(records);
    const double rawS = timer.nsecsElapsed() / 1e9;

    std::printf(
        "%7d records: register %.3f s (%.1f MB file), peak RSS %.0f MB (%.0f MB before "
        "generate); raw canvas %.3f s (%.1f MB); ratio %.2f\n",
        rows, registerS, fileBytes / 1e6, peakMb, beforeMb, rawS, raw.size() / 1e6,
        registerS / rawS);
    std::printf(
        "%7d records: retest due %.3f s (%.1f MB file), peak RSS %.0f MB; ratio to the "
        "register %.2f\n",
        rows, dueS, dueBytes / 1e6, duePeakMb, dueS / registerS);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qr::ReportContext context;
    context.settings.companyName = QStringLiteral("Spark Testing Ltd");
    context.settings.logoBytes = logoPng();
    context.logoPath = QStringLiteral("logo.png");
    context.outputFolder = dir.path();

    std::vector<int> sizes;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--keep-pages") {
            context.keepPages = true;
        } else if (QByteArray(argv[i]) == "--out" && i + 1 < argc) {
            keep = QString::fromLocal8Bit(argv[++i]);
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {10000, 100000};
    try {
        for (int rows : sizes) runCase(rows, dir, context, keep);
    } catch (const qr::Error& e) {
        std::fprintf(stderr, "bench_register: %s\n", e.what());
        return 1;
    }
    return 0;
}
