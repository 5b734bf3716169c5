// Opens every screen of the program with sample data and saves a picture of each at the
// smallest window size and at a wide one, for looking over the screens by eye:
//   screen_tour OUTPUT_FOLDER [EXPORT.csv]
// With an export (bench/gen_export makes realistic ones), the job screens show that export.
// Run it under a real display (or Xvfb) to see the desktop's own fonts and rendering.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "core/csv/csv_parser.h"
#include "pages/column_match_page.h"
#include "pages/csv_preview_page.h"
#include "pages/location_editor_page.h"
#include "pages/main.h"
#include "pages/report_selection_page.h"
#include "platform/documents_folder.h"
#include "platform/key_value_store.h"
#include "widgets/document_opener.h"
#include "widgets/file_dialogs.h"
#include "widgets/lazy_field_list.h"
#include "widgets/navigator.h"

namespace {

// The window sizes of the pictures: QR_TOUR_SIZES ("910x512,1280x720", in the display's
// logical pixels, so a screen of 1366 × 768 at QT_SCALE_FACTOR=1.5 is 910x512), else the
// smallest window size and a wide one.
QList<QSize> tourSizes() {
    QList<QSize> sizes;
    for (const QString& item :
         qEnvironmentVariable("QR_TOUR_SIZES").split(u',', Qt::SkipEmptyParts)) {
        const QStringList wh = item.split(u'x');
        if (wh.size() == 2) sizes.append(QSize(wh[0].toInt(), wh[1].toInt()));
    }
    return sizes.isEmpty() ? QList<QSize>{QSize(900, 700), QSize(1600, 900)} : sizes;
}

void save(QWidget* window, const QString& folder, const QString& name) {
    for (QSize size : tourSizes()) {
        window->resize(size);
        QTest::qWait(150);
        QString file = QStringLiteral("%1/%2_%3x%4.png")
                           .arg(folder, name)
                           .arg(size.width())
                           .arg(size.height());
        window->grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }
}

QString writeSamples(const QString& dir) {
    QPdfWriter writer(dir + QStringLiteral("/sample.pdf"));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 24));
    painter.drawText(400, 800, QStringLiteral("Appliance Register — sample page"));
    painter.end();
    QFile csv(dir + QStringLiteral("/job.csv"));
    csv.open(QIODevice::WriteOnly);
    csv.write("Tag,Site,Building,Room\n1,Depot,Main,Office\n2,Depot,Main,Kitchen\n");
    // Known columns beside others in other words.
    QFile partial(dir + QStringLiteral("/partial.csv"));
    partial.open(QIODevice::WriteOnly);
    partial.write(
        "Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Test Date,"
        "Retest Interval,Engineer,Failure Reason,Result,Visual\n"
        "T1,Kettle,Breville,Main,Kitchen,05/03/2024,12,Ann Lee,,Pass,ok\n"
        "T2,Heater,Dimplex,Main,Office,05/03/2024,24,Ann Lee,Cracked plug,Fail,ok\n");
    QFile foreign(dir + QStringLiteral("/foreign.csv"));
    foreign.open(QIODevice::WriteOnly);
    foreign.write(
        "Client Name,Site Name,Location Name,Asset Id,Asset Description,Asset Class,Test Date,"
        "Pass/Fail,Retest (Months),Asset Make,Person\n"
        "Harbour Foods,Quay Street,Kitchen,A1001,Kettle,Class I,05/03/2024,P,12,Breville,Dana "
        "Reid\n"
        "Harbour Foods,Quay Street,Office,A1002,Desk Lamp with a long description of its "
        "flexible arm,Class II,05/03/2024,F,24,Anglepoise,Dana Reid\n"
        "Harbour Foods,Quay Street,Office,A1003,Heater,Class I,06/03/2024,P,12,Dimplex,Sam "
        "Lowe\n");
    return dir;
}

// Answers every folder dialog with one folder.
class FolderAnswer : public qr::platform::QtFileDialogs {
public:
    explicit FolderAnswer(QString folder) : _folder(std::move(folder)) {}
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return _folder; }

private:
    QString _folder;
};

void clickNamed(qr::Navigator* navigator, const QString& name) {
    for (QWidget* w : navigator->top()->findChildren<QWidget*>()) {
        if (w->accessibleName() == name && w->isVisible()) {
            QTest::mouseClick(w, Qt::LeftButton);
            return;
        }
    }
    std::fprintf(stderr, "no control named %s\n", qPrintable(name));
}

bool waitForTop(qr::Navigator* navigator, const char* name, int ms = 30000) {
    return QTest::qWaitFor([&] { return navigator->top()->objectName() == QLatin1String(name); },
                           ms);
}

// The job screens: preview, location editor (one room renamed), report selection, a report
// in the preview, Save ALL while it writes, and home after it.
void tourJob(QWidget* window, qr::Navigator* navigator, const QString& out, const QString& csv,
             const QString& dir) {
    navigator->pushNamed(QStringLiteral("/csv_preview"), QStringList{csv});
    auto* preview = qobject_cast<qr::CsvPreviewPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !preview->isLoading(); }, 30000);
    save(window, out, QStringLiteral("csv_preview"));
    navigator->pushNamed(QStringLiteral("/csv_preview"), QStringList{});
    (void)QTest::qWaitFor([&] { return navigator->top()->findChild<QLabel*>() != nullptr; }, 5000);
    save(window, out, QStringLiteral("csv_preview_empty"));

    auto rows = std::make_shared<qr::Rows>(qr::CsvParser::parseCsv(csv));
    navigator->pushNamed(QStringLiteral("/location_editor"),
                         QVariantMap{{"rows", QVariant::fromValue(rows)}, {"csvPath", csv}});
    auto* editor = qobject_cast<qr::LocationEditorPage*>(navigator->top());
    save(window, out, QStringLiteral("location_editor"));
    QTest::keyClicks(editor->filter(), QStringLiteral("o"));
    save(window, out, QStringLiteral("location_editor_filtered"));
    editor->filter()->clear();
    QLineEdit* room = editor->column(QStringLiteral("Rooms"))->fieldAt(1);
    room->setFocus();
    QTest::keyClick(room, Qt::Key_End);
    QTest::keyClicks(room, QStringLiteral(" east"));
    (void)QTest::qWaitFor([&] { return editor->justSaved(); }, 10000);
    window->grab().save(out + QStringLiteral("/location_editor_saved.png"));
    QTest::keyClicks(room, QStringLiteral(" wing"));
    editor->next();
    // Straight after the click: the save it waits for has not ended yet.
    window->grab().save(out + QStringLiteral("/location_editor_next_busy.png"));
    (void)waitForTop(navigator, "ReportSelectionPage");
    auto* selection = qobject_cast<qr::ReportSelectionPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !selection->isLoading(); }, 30000);
    save(window, out, QStringLiteral("report_selection"));
    clickNamed(navigator, QStringLiteral("Appliance Register"));
    QTest::qWait(100);
    window->grab().save(out + QStringLiteral("/report_selection_busy.png"));
    (void)waitForTop(navigator, "PdfViewerPage");
    QTest::qWait(800);
    save(window, out, QStringLiteral("report_preview"));
    navigator->pop();
    qr::platform::FileDialogs::setShared(std::make_shared<FolderAnswer>(dir));
    clickNamed(navigator, QStringLiteral("Save ALL Reports"));
    QTest::qWait(900);
    window->grab().save(out + QStringLiteral("/save_all_progress.png"));
    (void)waitForTop(navigator, "HomePage", 120000);
    save(window, out, QStringLiteral("home_after_save_all"));
    qr::platform::FileDialogs::setShared(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: screen_tour OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir temp;
    QString dir = writeSamples(temp.path());
    qr::platform::setDocumentsPath(dir);
    // A PDF this run did not write is handed to the desktop's viewer: none is started here.
    qr::platform::setDocumentOpener([](const QString&) { return true; });
    qr::platform::KeyValueStore::setShared(std::make_shared<qr::platform::MemoryStore>());
    auto store = qr::platform::KeyValueStore::shared();
    store->set(QStringLiteral("site_last_name"), QStringLiteral("North Depot"));
    store->set(QStringLiteral("companyName"), QStringLiteral("Spark Testing Ltd"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("quorvane_reports"));
    std::unique_ptr<QWidget> root = qr::main();
    auto* navigator = static_cast<qr::Navigator*>(root.get());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root.release());
    window.show();
    QTest::qWait(300);
    window.setMinimumSize(0, 0);

    save(&window, out, QStringLiteral("home"));
    navigator->goHome();
    for (QWidget* w : navigator->top()->findChildren<QWidget*>()) {
        if (w->accessibleName() == QLatin1String("Create New Report"))
            QTest::mouseClick(w, Qt::LeftButton);
    }
    save(&window, out, QStringLiteral("csv_picker_empty"));
    auto* picker = navigator->top();
    QStringList files;
    for (int i = 1; i <= 8; ++i) files << dir + QStringLiteral("/export_%1.csv").arg(i);
    // Drop files as a file manager would.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &drop);
    save(&window, out, QStringLiteral("csv_picker_files"));

    navigator->pushNamed(QStringLiteral("/column_match"), QStringList{dir + "/foreign.csv"});
    auto* match = qobject_cast<qr::ColumnMatchPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !match->isLoading(); }, 10000);
    save(&window, out, QStringLiteral("column_match"));
    navigator->pushNamed(QStringLiteral("/column_match"), QStringList{dir + "/partial.csv"});
    match = qobject_cast<qr::ColumnMatchPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !match->isLoading(); }, 10000);
    save(&window, out, QStringLiteral("column_match_partly_known"));
    navigator->pushNamed(QStringLiteral("/site_details"), QStringList{dir + "/job.csv"});
    save(&window, out, QStringLiteral("site_details"));
    // The smallest the window can be made: the form scrolls.
    window.resize(640, 480);
    QTest::qWait(150);
    window.grab().save(out + QStringLiteral("/site_details_640x480.png"));
    navigator->showMessage(QStringLiteral("Could not read the CSV file. /data/job.csv: line 3 is "
                                          "not valid UTF-8"),
                           qr::MessageBar::Kind::Error);
    save(&window, out, QStringLiteral("site_details_error"));
    navigator->messageBar()->hide();
    navigator->goHome();
    tourJob(&window, navigator, out,
            argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir + QStringLiteral("/job.csv"), dir);
    navigator->goHome();
    for (QWidget* w : navigator->top()->findChildren<QWidget*>()) {
        if (w->accessibleName() == QLatin1String("Report Settings"))
            QTest::mouseClick(w, Qt::LeftButton);
    }
    save(&window, out, QStringLiteral("report_settings"));
    navigator->showMessage(
        QStringLiteral("This logo cannot be printed. /home/user/Pictures/logo.webp: "
                       "the image data (5120 bytes) is not an image that can be "
                       "read (Unsupported image format); use a PNG or JPEG file"),
        qr::MessageBar::Kind::Error);
    save(&window, out, QStringLiteral("report_settings_refused"));
    navigator->messageBar()->hide();
    navigator->pushNamed(QStringLiteral("/pdf_viewer"), QVariantMap{{"path", dir + "/sample.pdf"}});
    save(&window, out, QStringLiteral("pdf_viewer"));
    navigator->pushNamed(QStringLiteral("/pdf_viewer"), QVariantMap{{"path", dir + "/gone.pdf"}});
    save(&window, out, QStringLiteral("pdf_viewer_missing"));
    navigator->pushNamed(QStringLiteral("/report_selection"), QVariant());
    save(&window, out, QStringLiteral("invalid_arguments"));
    navigator->goHome();
    navigator->showMessage(QStringLiteral("Settings saved"));
    save(&window, out, QStringLiteral("home_settings_saved"));
    return 0;
}
