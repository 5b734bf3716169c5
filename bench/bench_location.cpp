// Location clean-up on a large job: building the drafts, and one save with edits.
// Usage: bench_location [rows]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "core/csv/csv_parser.h"
#include "core/locations/location_editor_controller.h"
#include "export_generator.h"
#include "platform/documents_folder.h"

namespace {

// Writes one export, then does three rounds, each with freshly parsed rows and a controller of its
// own, and prints the best time of each step. The best build and the best saves may come from
// different rounds.
void run(int rows, int buildings, int rooms, int testers, const QString& folder) {
    qr::bench::ExportOptions options;
    options.rows = rows;
    options.buildings = buildings;
    options.rooms = rooms;
    options.testers = testers;
    QString path = folder + "/merged.csv";
    qr::bench::writeExport(path, options);

    double bestBuild = 1e9, bestSave = 1e9, bestSecondSave = 1e9;
    qsizetype entries = 0;
    for (int run = 0; run < 3; ++run) {
        auto parsed = std::make_shared<qr::Rows>(qr::CsvParser::parseCsv(path));
        QElapsedTimer timer;
        // Started after the parse, so only building the controller is timed.
        timer.start();
        qr::LocationEditorController controller(path, parsed);
        bestBuild = std::min(bestBuild, timer.nsecsElapsed() / 1e9);
        entries = controller.rooms.size();

        // Rename every fifth building and room, as a user tidying names would.
        for (qsizetype i = 0; i < controller.buildings.size(); i += 5) {
            // With 40 names this changes indexes 0, 5 and so on up to 35, eight in all.
            controller.buildings[i] += " X";
        }
        for (qsizetype i = 0; i < controller.rooms.size(); i += 5) {
            controller.rooms[i].room += " Y";
        }
        // Restarted here to keep the renaming itself out of the save time.
        timer.restart();
        controller.applyEditsAndSaveCorrectedCsv();
        bestSave = std::min(bestSave, timer.nsecsElapsed() / 1e9);

        // Needs at least one room entry. The second save follows a single changed name, against a
        // fifth of all names before the first.
        controller.rooms[0].room += " Z";  // one more keystroke's worth
        timer.restart();
        controller.applyEditsAndSaveCorrectedCsv();
        bestSecondSave = std::min(bestSecondSave, timer.nsecsElapsed() / 1e9);
    }
    std::printf(
        "%d rows, %d buildings, %lld room entries, %d testers: controller %.3f s, "
        "first save %.3f s, next save %.3f s\n",
        rows, buildings, static_cast<long long>(entries), testers, bestBuild, bestSave,
        bestSecondSave);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // Set before any controller exists, so that whatever uses the documents folder works in the
    // temporary directory, which is deleted when dir goes out of scope.
    qr::platform::setDocumentsPath(dir.path());
    // The two cases differ only in the number of rooms, 600 against 5000, to show how the times
    // grow with the entries.
    run(rows, 40, 600, 5, dir.path());
    run(rows, 40, 5000, 5, dir.path());
    return 0;
}
