// Times the PDF layout layer on report-shaped documents: many one-row tables under location
// groups with a continuation header and page-number footer (the register's shape), and one
// large table per group. Usage: bench_layout [rows] [output.pdf]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file_io.h"
#include "reports/layout/document.h"
#include "reports/layout/flex.h"
#include "reports/layout/pdf_canvas.h"
#include "reports/layout/pdf_writer.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"

using namespace qr::layout;

namespace {

// One factor for each of the seven columns, in the order of the headings and of recordCells. The
// heading table and the record tables share them so that their columns line up; adding a column
// means changing all three places.
const std::vector<double> kFactors{1.4, 1.3, 0.9, 2.7, 2.2, 1.2, 1.8};

TextOptions cellOptions() {
    TextOptions options;
    options.padding = Insets::symmetric(4, 2);
    return options;
}

// Builds a new table on each call, because it is used both in the body of the first page and as
// the header of the later ones.
BlockPtr headings() {
    TextOptions options;
    options.padding = Insets::all(4);
    std::vector<BlockPtr> cells;
    for (const char* h :
         {"Test ID", "Date", "Period", "Appliance", "Brand/Make", "Result", "Retest Date"})
        cells.push_back(text(QString::fromLatin1(h), Font::bold(10), kBlack, options));
    return table({TableRow{std::move(cells), Rgb::hex(0xE0E0E0)}},
                 TableOptions{kFactors, false, Stroke{1, kBlack}});
}

// Every thirteenth record, starting with record 0, is a red FAIL and the rest are black PASS. The
// appliance text repeats after 97 records: record 100 gets test ID 100100, "steel 3" and PASS,
// while record 26 gets 100026, "steel 26" and FAIL.
std::vector<BlockPtr> recordCells(int i) {
    const Rgb colour = i % 13 == 0 ? Rgb::hex(0xF44336) : kBlack;
    const TextOptions options = cellOptions();
    return {text(QString::number(100000 + i), Font::normal(8), colour, options),
            text(QStringLiteral("12/03/2024"), Font::normal(8), colour, options),
            text(QStringLiteral("12"), Font::normal(8), colour, options),
            text(QStringLiteral("Electric kettle stainless steel %1").arg(i % 97), Font::normal(8),
                 colour, options),
            text(QStringLiteral("Breville"), Font::normal(8), colour, options),
            text(i % 13 == 0 ? QStringLiteral("FAIL") : QStringLiteral("PASS"), Font::normal(8),
                 colour, options),
            text(QStringLiteral("12/03/2025"), Font::normal(8), colour, options)};
}

// Both shapes hold the same cell texts, groups and sub-total lines. Only the number of tables
// differs, so a gap between their timings comes from how the rows are split into tables.
Document makeDocument(int rows, bool tablePerRecord) {
    Document document(PageSetup::a4(24));
    // The first page gets no header because its headings are added to the body below the title;
    // returning them here too would print them twice.
    document.setHeader([](const PageInfo& page) { return page.index == 0 ? nullptr : headings(); });
    // The index counts from 0, hence the + 1. The footer also needs the total number of pages,
    // which depends on how the whole body is laid out.
    document.setFooter([](const PageInfo& page) {
        TextOptions centred;
        centred.align = HAlign::Center;
        return column(
            {gap(12), text(QStringLiteral("Page %1 of %2").arg(page.index + 1).arg(page.count),
                           Font::normal(10), Rgb::hex(0x757575), centred)});
    });
    document.add(text(QStringLiteral("Appliance Register Report"), Font::bold(20)));
    document.add(headings());
    const int groupSize = 250;
    // With 600 rows the groups start at 0, 250 and 500, named BLOCK 0 to BLOCK 2, and std::min
    // ends the last one at row 600. With 0 rows no group is added.
    for (int start = 0; start < rows; start += groupSize) {
        document.add(text(QStringLiteral("BLOCK %1  KITCHEN").arg(start / groupSize),
                          Font::bold(10), kBlack, TextOptions{}));
        std::vector<TableRow> group;
        for (int i = start; i < std::min(rows, start + groupSize); ++i) {
            // Either each record goes into the document at once as its own one-row table, or the
            // rows collect in group and go in as one table after the loop.
            if (tablePerRecord) {
                document.add(
                    table({TableRow{recordCells(i), {}}}, TableOptions{kFactors, false, {}}));
            } else {
                group.push_back(TableRow{recordCells(i), {}});
            }
        }
        if (!tablePerRecord)
            document.add(table(std::move(group), TableOptions{kFactors, false, {}}));
        TextOptions right;
        right.align = HAlign::Right;
        document.add(
            text(QStringLiteral("sub-total: %1").arg(groupSize), Font::bold(12), kBlack, right));
        document.add(gap(24));
    }
    document.add(rule(Stroke{1, kBlack}, 16));
    return document;
}

// Times three phases in turn: building the blocks, laying them out, and drawing them to PDF bytes.
// Each restart() returns the time since the last one and begins the next phase, so work added
// between two of them counts towards the phase that ends there.
void runCase(const char* name, int rows, bool tablePerRecord, const QString& output) {
    QElapsedTimer timer;
    timer.start();
    const Document document = makeDocument(rows, tablePerRecord);
    const qint64 built = timer.restart();
    const std::vector<PageLayout> pages = document.layout();
    const qint64 laidOut = timer.restart();
    PdfCanvas canvas;
    document.draw(pages, canvas);
    const QByteArray bytes = canvas.toBytes();
    // Taken after toBytes(), so "draw+save" includes making the PDF bytes but not writing them to
    // disk, which happens after the last reading.
    const qint64 written = timer.restart();
    std::printf(
        "%-18s %7d rows %5zu pages  build %5lld ms  layout %5lld ms  draw+save %5lld ms  "
        "total %5lld ms  %.1f MB\n",
        name, rows, pages.size(), built, laidOut, written, built + laidOut + written,
        bytes.size() / 1e6);
    if (!output.isEmpty()) qr::fileio::writeAtomically(output, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString output = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    try {
        // Only this case gets the output path; passing it to the second as well would replace the
        // first PDF.
        runCase("table per record", rows, true, output);
        runCase("table per group", rows, false, QString());
    } catch (const qr::Error& e) {
        std::fprintf(stderr, "bench_layout: %s\n", e.what());
        return 1;
    }
    return 0;
}
