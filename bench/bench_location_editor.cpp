// The location editor on a large job: how long it takes to open, the longest time the window
// stops answering while the user types (auto-saves included), and how long "Next" takes to
// show that it is working and to bring up the report selection screen.
// Usage: bench_location_editor [rows] [rooms]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "core/csv/csv_parser.h"
#include "export_generator.h"
#include "pages/location_editor_page.h"
#include "pages/main.h"
#include "pages/report_selection_page.h"
#include "platform/documents_folder.h"
#include "widgets/lazy_field_list.h"
#include "widgets/navigator.h"

namespace {

// Notes the longest gap between ticks of a fast timer: how long the event loop was held up.
class StallMeter : public QObject {
public:
    StallMeter() {
        _timer.setInterval(2);
        connect(&_timer, &QTimer::timeout, this, [this] {
            qint64 now = _clock.nsecsElapsed();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
    }
    void start() {
        _clock.start();
        _last = 0;
        _longest = 0;
        _timer.start();
    }
    double longestMs() const { return _longest / 1e6; }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _longest = 0;
};

struct Typing {
    double longestStallMs;
    int saves;
};

// Bursts of keys 70 ms apart with pauses of 450 ms, so saves start while typing goes on.
Typing typeBursts(qr::LocationEditorPage* page, QLineEdit* field) {
    QSignalSpy saves(page, &qr::LocationEditorPage::saved);
    StallMeter meter;
    meter.start();
    for (int burst = 0; burst < 6; ++burst) {
        for (int key = 0; key < 5; ++key) {
            QTest::keyClick(field, char('a' + key));
            QTest::qWait(70);
        }
        QTest::qWait(450);
    }
    if (!QTest::qWaitFor([page] { return !page->isSaving(); }, 10000)) {
        std::fputs("a save did not end within 10 s\n", stderr);
    }
    QTest::qWait(100);
    return {meter.longestMs(), int(saves.count())};
}

// A generated job of 40 buildings and 5 testers written to `path` and read back.
std::shared_ptr<qr::Rows> generatedJob(int rows, int rooms, const QString& path) {
    qr::bench::ExportOptions options;
    options.rows = rows;
    options.buildings = 40;
    options.rooms = rooms;
    options.testers = 5;
    qr::bench::writeExport(path, options);
    return std::make_shared<qr::Rows>(qr::CsvParser::parseCsv(path));
}

void run(int rows, int rooms, const QString& folder) {
    const QString path = folder + QStringLiteral("/merged.csv");
    auto parsed = generatedJob(rows, rooms, path);

    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QElapsedTimer timer;
    timer.start();
    auto* page = new qr::LocationEditorPage(qr::job::Job::fromRows(parsed, path));
    layout->addWidget(page);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::fputs("window not shown\n", stderr);
    QCoreApplication::processEvents();
    window.grab();  // painted once, as the user first sees it
    double openSeconds = timer.nsecsElapsed() / 1e9;
    qsizetype entries = page->controller().rooms.size();

    QLineEdit* field = page->column(QStringLiteral("Rooms"))->fieldAt(3);
    field->setFocus();
    Typing typing = typeBursts(page, field);

    StallMeter meter;
    meter.start();
    page->refreshView();
    QTest::qWait(50);
    double refreshMs = meter.longestMs();

    std::printf(
        "%d rows, %lld room entries: editor open %.3f s, longest stall while typing "
        "%.1f ms (%d saves), refresh holds the window %.0f ms\n",
        rows, static_cast<long long>(entries), openSeconds, typing.longestStallMs, typing.saves,
        refreshMs);
}

// "Next" in the window's own screens: from the click to the spinner on the button, to the
// report selection screen painted, and to its report buttons (read in the background).
// Clicked as soon as the editor shows (its opening save still running), or once that save
// is done, as a user who looks at the locations first would.
void next(int rows, int rooms, const QString& folder, bool waitForOpeningSave) {
    const QString path = folder + QStringLiteral("/merged.csv");
    auto parsed = generatedJob(rows, rooms, path);

    qr::Navigator navigator(new QWidget, qr::appRoutes());
    navigator.resize(1280, 800);
    auto* editor = new qr::LocationEditorPage(qr::job::Job::fromRows(parsed, path));
    navigator.push(editor);
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator)) std::fputs("window not shown\n", stderr);
    QCoreApplication::processEvents();
    navigator.grab();
    if (waitForOpeningSave && !QTest::qWaitFor([editor] { return !editor->isSaving(); }, 20000)) {
        std::fputs("the opening save did not end within 20 s\n", stderr);
    }
    QPushButton* button = nullptr;
    for (QPushButton* b : editor->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Next")) button = b;
    }
    if (!button) {
        std::fputs("no Next button\n", stderr);
        return;
    }

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Busy, or gone on at once (nothing left to save).
    const bool busy = button->property("busy").toBool();
    const bool gone = qobject_cast<qr::ReportSelectionPage*>(navigator.top()) != nullptr;
    const double busyMs = busy || gone ? timer.nsecsElapsed() / 1e6 : -1;
    qr::ReportSelectionPage* selection = nullptr;
    const bool arrived = QTest::qWaitFor(
        [&] {
            selection = qobject_cast<qr::ReportSelectionPage*>(navigator.top());
            return selection != nullptr;
        },
        20000);
    if (!arrived) {
        std::fputs("the report selection screen did not come within 20 s\n", stderr);
        return;
    }
    QCoreApplication::processEvents();
    navigator.grab();  // painted, with its loading spinner
    const double screenSeconds = timer.nsecsElapsed() / 1e9;
    if (!QTest::qWaitFor([&] { return !selection->isLoading(); }, 20000)) {
        std::fputs("the report buttons did not come within 20 s\n", stderr);
    }
    const double buttonsSeconds = timer.nsecsElapsed() / 1e9;
    std::printf(
        "%d rows, Next %s: busy after %.1f ms, report selection screen after %.3f s, its "
        "report buttons after %.3f s\n",
        rows, waitForOpeningSave ? "once the editor has saved" : "as soon as the editor shows",
        busyMs, screenSeconds, buttonsSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    int rooms = argc > 2 ? std::atoi(argv[2]) : 5000;
    QTemporaryDir dir;
    qr::platform::setDocumentsPath(dir.path());
    for (int i = 0; i < 3; ++i) run(rows, rooms, dir.path());
    for (bool wait : {false, true}) {
        for (int i = 0; i < 3; ++i) next(rows, rooms, dir.path(), wait);
    }
    return 0;
}
