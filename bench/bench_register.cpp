// Times the Appliance Register on generated exports of 10,000 and 100,000 records, reports the
// peak memory, and compares with writing the same cell texts straight onto libharu pages
// without the layout layer (the floor for any layout on top of libharu). The Retest Due report
// of the same records is timed beside the register.
// Usage: bench_register [--out FILE] [rows ...]   (default: 10000 100000); --out keeps the
// last register written, to look at.
#include <hpdf.h>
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
#include "reports/layout/cp1252.h"
#include "reports/layout/text_metrics.h"
#include "reports/report_frame.h"
#include "reports/retest_due_report.h"

namespace {

// The text in the standard fonts' one-byte encoding, '?' where they have no glyph: what a
// plain libharu program would hand over.
QByteArray lossyCp1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = qr::layout::cp1252::encode(ch.unicode());
        if (b == qr::layout::cp1252::kContinuation) continue;
        out.append(b == qr::layout::cp1252::kNoGlyph ? '?' : static_cast<char>(b));
    }
    return out;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void HPDF_STDCALL onHaruError(HPDF_STATUS code, HPDF_STATUS detail, void*) {
    std::fprintf(stderr, "libharu error %04lx (%lu)\n", static_cast<unsigned long>(code),
                 static_cast<unsigned long>(detail));
    std::exit(1);
}

// The same seven cell texts per record at the register's column positions, one line per
// record, 8-point Helvetica, red or black; a new page when the next line would not fit.
// No wrapping, grouping, headings or footers: only what any PDF of these cells must cost.
QByteArray rawLibharu(const QList<qr::Appliance>& records) {
    HPDF_Doc doc = HPDF_New(&onHaruError, nullptr);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    const double margin = 24, top = 841.8898 - margin, rowHeight = 8 * 1.2 + 4;
    const auto factors = qr::ApplianceRegisterReport::colWidths();
    double factorSum = 0;
    for (const auto& f : factors) factorSum += f.second;
    std::vector<double> columnX;
    double x = margin;
    for (const auto& f : factors) {
        columnX.push_back(x + 4);
        x += 547.2756 * f.second / factorSum;
    }
    HPDF_Page page = nullptr;
    double y = 0;
    for (const qr::Appliance& record : records) {
        if (!page || y - rowHeight < margin) {
            if (page) HPDF_Page_EndText(page);
            page = HPDF_AddPage(doc);
            HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, 8);
            y = top;
        }
        const bool failed = record.isFailed();
        HPDF_Page_SetRGBFill(page, failed ? 0.957f : 0, failed ? 0.263f : 0, failed ? 0.212f : 0);
        const QStringList cells = qr::ApplianceRegisterReport::cellTexts(record);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QByteArray bytes = lossyCp1252(cells[c]);
            HPDF_Page_TextOut(page, HPDF_REAL(columnX[std::size_t(c)]), HPDF_REAL(y - 2 - 7),
                              bytes.constData());
        }
        y -= rowHeight;
    }
    if (page) HPDF_Page_EndText(page);
    HPDF_SaveToStream(doc);
    QByteArray out(qsizetype(HPDF_GetStreamSize(doc)), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(out.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    HPDF_Free(doc);
    return out;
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

    QElapsedTimer timer;
    timer.start();
    const QString path = qr::ApplianceRegisterReport::generate(
        records,
        qr::SiteDetails{"Riverside School", "1 Mill Lane", "0161 000 111", "site@river.test", ""},
        context);
    const double registerS = timer.nsecsElapsed() / 1e9;
    const double peakMb = peakRssMb();
    const qint64 fileBytes = QFile(path).size();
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
    const QByteArray raw = rawLibharu(records);
    const double rawS = timer.nsecsElapsed() / 1e9;

    std::printf(
        "%7d records: register %.3f s (%.1f MB file), peak RSS %.0f MB (%.0f MB before "
        "generate); raw libharu %.3f s (%.1f MB); ratio %.2f\n",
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
        if (QByteArray(argv[i]) == "--out" && i + 1 < argc) {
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
