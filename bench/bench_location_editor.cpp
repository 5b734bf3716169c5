// The location editor on a large job: how long it takes to open, and the longest time the
// window stops answering while the user types (auto-saves included).
// Usage: bench_location_editor [rows] [rooms]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "csv_parser.h"
#include "export_generator.h"
#include "location_editor_page.h"
#include "platform/documents_folder.h"
#include "widgets/lazy_field_list.h"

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

void run(int rows, int rooms, const QString& folder) {
    qr::bench::ExportOptions options;
    options.rows = rows;
    options.buildings = 40;
    options.rooms = rooms;
    options.testers = 5;
    QString path = folder + QStringLiteral("/merged.csv");
    qr::bench::writeExport(path, options);
    auto parsed = std::make_shared<qr::Rows>(qr::CsvParser::parseCsv(path));

    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QElapsedTimer timer;
    timer.start();
    auto* page = new qr::LocationEditorPage(parsed, path);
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    int rooms = argc > 2 ? std::atoi(argv[2]) : 5000;
    QTemporaryDir dir;
    qr::platform::setDocumentsPath(dir.path());
    for (int i = 0; i < 3; ++i) run(rows, rooms, dir.path());
    return 0;
}
