// Runs the window of the Windows build through one job without a person, for CI under Wine:
//   window_check OUT_FOLDER CORRECTED_CSV
// It builds the module's screens as the window program does, checks that the home screen
// shows, opens the report selection for the CSV, writes the Appliance Register with its
// button, waits for the preview, and prints the report through Qt's PDF printer into
// OUT_FOLDER/printed.pdf (the print dialog answered as a person would). Pictures of the home
// screen and the preview go to OUT_FOLDER. Prints one line per step; exits 1 at the first
// step that fails.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "pages/main.h"
#include "pages/pdf_viewer_page.h"
#include "pages/report_selection_page.h"
#include "widgets/navigator.h"
#include "widgets/print_dialog.h"

namespace {

int failed(const QString& step) {
    std::fprintf(stderr, "window_check: %s\n", qUtf8Printable(step));
    return 1;
}

void passed(const QString& step) {
    std::printf("window_check: %s\n", qUtf8Printable(step));
    std::fflush(stdout);
}

// Answers the print dialog with Qt's PDF printer writing `path`, all pages.
class PrintToFile : public qr::platform::PrintDialog {
public:
    explicit PrintToFile(QString path) : _path(std::move(path)) {}
    bool choose(QWidget*, QPrinter& printer, int, int) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(_path);
        return true;
    }

private:
    QString _path;
};

QAbstractButton* buttonNamed(QWidget* screen, const QString& name) {
    for (auto* button : screen->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name && button->isVisible()) return button;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) return failed(QStringLiteral("usage: window_check OUT_FOLDER CORRECTED_CSV"));
    const QStringList arguments = QCoreApplication::arguments();
    const QString out = arguments.at(1);
    const QString csv = arguments.at(2);
    QDir().mkpath(out);

    QWidget window;
    window.resize(1280, 720);
    std::unique_ptr<QWidget> root = qr::main();
    if (!root) return failed(QStringLiteral("the screens could not be built"));
    auto* navigator = qobject_cast<qr::Navigator*>(root.get());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root.release());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return failed(QStringLiteral("the window was never shown"));
    QTest::qWait(500);
    if (!navigator || navigator->top()->objectName() != QLatin1String("HomePage"))
        return failed(QStringLiteral("the home screen is not shown"));
    if (!buttonNamed(navigator->top(), QStringLiteral("Create New Report")))
        return failed(QStringLiteral("the home screen has no \"Create New Report\""));
    window.grab().save(out + QStringLiteral("/home.png"));
    passed(QStringLiteral("home screen shown"));

    navigator->pushNamed(QStringLiteral("/report_selection"),
                         QVariantMap{{QStringLiteral("csvPath"), csv}});
    auto* selection = qobject_cast<qr::ReportSelectionPage*>(navigator->top());
    if (!selection || !QTest::qWaitFor([&] { return !selection->isLoading(); }, 60000))
        return failed(QStringLiteral("the report selection did not read ") + csv);
    QAbstractButton* report = buttonNamed(selection, QStringLiteral("Appliance Register"));
    if (!report) return failed(QStringLiteral("no \"Appliance Register\" button"));
    report->click();
    if (!QTest::qWaitFor(
            [&] { return navigator->top()->objectName() == QLatin1String("PdfViewerPage"); },
            60000))
        return failed(QStringLiteral("the preview did not open"));
    auto* preview = qobject_cast<qr::PdfViewerPage*>(navigator->top());
    QTest::qWait(800);
    if (preview->pageCount() < 1 || !preview->failure().isEmpty())
        return failed(QStringLiteral("the preview shows no pages: ") + preview->failure());
    if (navigator->messageBar()->isVisible())
        return failed(QStringLiteral("the preview says: ") + navigator->messageBar()->text());
    window.grab().save(out + QStringLiteral("/preview.png"));
    passed(QStringLiteral("preview shown: ") + preview->title());

    const QString printed = out + QStringLiteral("/printed.pdf");
    qr::platform::PrintDialog::setShared(std::make_shared<PrintToFile>(printed));
    preview->print();
    if (!QTest::qWaitFor([&] { return !preview->isPrinting(); }, 120000))
        return failed(QStringLiteral("printing did not end"));
    const QString said = navigator->messageBar()->text();
    if (!said.startsWith(QStringLiteral("Printed ")) || !QFileInfo::exists(printed))
        return failed(QStringLiteral("printing failed: ") + said);
    passed(said);
#ifdef Q_OS_WIN
    // As the window program ends (host/main.cpp): before the threads of background work do.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 0);
#endif
    return 0;
}
