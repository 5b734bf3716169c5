// Reads a generated 100,000-row export into rows and into records, and reports time and peak
// memory. Usage: bench_csv [rows] [csv-path-to-reuse]
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "core/csv/csv_parser.h"
#include "core/records/report_csv_adapter.h"
#include "export_generator.h"

namespace {

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls when memory is
// freed, so a cost shows only as the difference between two readings.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Returns the shortest of the runs, which leaves out slowdowns from other work on the machine. The
// 1e9 start value is replaced by the first run, so runs must be at least 1.
template <typename F>
double bestSeconds(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("export.csv");
    if (argc <= 2) {
        qr::bench::ExportOptions options;
        options.rows = rows;
        qr::bench::writeExport(path, options);
    }
    const double fileMb = QFileInfo(path).size() / 1e6;
    // Read after the export is generated, so the growth counts only what the first parse needs
    // beyond the peak already reached.
    const long baseKb = peakRssKb();

    qsizetype count = 0;
    // A single run, so that the next memory reading covers one parse and not repeated ones.
    double parse = bestSeconds(1, [&] { count = qr::CsvParser::parseCsv(path).size(); });
    const long afterParseKb = peakRssKb();
    double parseBest = bestSeconds(4, [&] { count = qr::CsvParser::parseCsv(path).size(); });
    double records = bestSeconds(5, [&] { count = qr::parseCsvToAppliances(path).size(); });

    std::printf("file: %.1f MB, %lld rows\n", fileMb, static_cast<long long>(count));
    std::printf("parseCsv: %.3f s (first run %.3f s)\n", parseBest, parse);
    // A growth of 45,000 KB on a 30 MB file prints as 45.0 MB and 1.50 x.
    std::printf("parseCsv peak memory growth: %.1f MB (%.2f x file size)\n",
                (afterParseKb - baseKb) / 1e3, (afterParseKb - baseKb) / 1e3 / fileMb);
    std::printf("parseCsvToAppliances: %.3f s\n", records);
    std::printf("process peak RSS: %.1f MB\n", peakRssKb() / 1e3);
    return 0;
}
