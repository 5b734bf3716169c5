// Not a test by itself: the program that quit_during_work_test starts. It runs the window as
// the window program does (the module's root in a top-level window, the event loop of a
// QApplication), opens the report selection of the export it is given, starts the work its
// mode names, and once the work is under way prints "quitting" and quits the way a user does:
//   work_then_quit MODE EXPORT.csv DOCUMENTS OUT [AFTER_MS]
// MODE is "ctrl-q" (Save ALL, then Ctrl+Q), "close" (Save ALL, then the window closed from its
// title bar) or "report" (the Appliance Register, then Ctrl+Q); the quit comes AFTER_MS
// (default 150) after the work was started, and the program fails (exit 3) when the work has
// ended by then, as it then quit after the work rather than during it.
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "pages/main.h"
#include "pages/report_selection_page.h"
#include "platform/documents_folder.h"
#include "platform/key_value_store.h"
#include "widgets/file_dialogs.h"
#include "widgets/navigator.h"

namespace {

// Answers every folder dialog with one folder.
class FolderAnswer : public qr::platform::QtFileDialogs {
public:
    explicit FolderAnswer(QString folder) : _folder(std::move(folder)) {}
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return _folder; }

private:
    QString _folder;
};

QPushButton* buttonNamed(QWidget* page, const QString& name) {
    for (auto* button : page->findChildren<QPushButton*>()) {
        if (button->accessibleName() == name && button->isVisible()) return button;
    }
    return nullptr;
}

int fail(const char* why) {
    std::fprintf(stderr, "work_then_quit: %s\n", why);
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fputs("usage: work_then_quit MODE EXPORT.csv DOCUMENTS OUT [AFTER_MS]\n", stderr);
        return 2;
    }
    const int afterMs = argc == 6 ? std::atoi(argv[5]) : 150;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString csv = QString::fromLocal8Bit(argv[2]);
    qr::platform::setDocumentsPath(QString::fromLocal8Bit(argv[3]));
    qr::platform::KeyValueStore::setShared(std::make_shared<qr::platform::MemoryStore>());
    qr::platform::KeyValueStore::shared()->set(QStringLiteral("site_last_name"),
                                               QStringLiteral("North Depot"));
    qr::platform::FileDialogs::setShared(
        std::make_shared<FolderAnswer>(QString::fromLocal8Bit(argv[4])));

    QWidget window;
    std::unique_ptr<QWidget> root = qr::main();
    if (!root) return fail("the screens could not be built");
    auto* navigator = static_cast<qr::Navigator*>(root.get());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root.release());
    window.show();

    int failure = 0;
    QTimer::singleShot(0, &window, [&] {
        navigator->pushNamed(QStringLiteral("/report_selection"),
                             QVariantMap{{QStringLiteral("csvPath"), csv}});
        auto* selection = qobject_cast<qr::ReportSelectionPage*>(navigator->top());
        if (!selection || !QTest::qWaitFor([&] { return !selection->isLoading(); }, 60000)) {
            failure = fail("the export was not read");
            app.exit(failure);
            return;
        }
        const bool saveAll = mode != QLatin1String("report");
        QPushButton* start = buttonNamed(selection, saveAll ? QStringLiteral("Save ALL Reports")
                                                            : QStringLiteral("Appliance Register"));
        if (!start) {
            failure = fail("no button to start the work");
            app.exit(failure);
            return;
        }
        QTest::mouseClick(start, Qt::LeftButton);
        QTest::qWait(afterMs);
        const bool working =
            saveAll ? selection->isSavingAll() : selection->isGenerating(qr::ReportKind::Register);
        if (!working) {
            failure = fail("the work ended before the quit");
            app.exit(failure);
            return;
        }
        std::puts("quitting");
        std::fflush(stdout);
        if (mode == QLatin1String("close")) {
            // As the window manager's close button does: a close event the window may refuse.
            QCloseEvent close;
            QApplication::sendEvent(window.windowHandle(), &close);
        } else {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : &window, Qt::Key_Q, Qt::ControlModifier);
        }
    });
    const int code = app.exec();
    return failure ? failure : code;
}
