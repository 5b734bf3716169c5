// Opens every screen of the program with sample data and saves a picture of each at the
// given window sizes, for looking over the screens by eye:
//   screen_tour OUTPUT_FOLDER [EXPORT.csv] [--sizes SIZE,...]
// A SIZE is WIDTHxHEIGHT in logical pixels, "first" (the size the window opens at on this
// screen) or "screen" (the screen's whole free area, as a maximised window); by default those
// of QR_TOUR_SIZES, else 900x700,1600x900. Pictures are in the screen's pixels, so under
// QT_SCALE_FACTOR=1.5 a "screen" picture of a 1920 × 1080 display is 1920 pixels wide. With an
// export (bench/gen_export makes realistic ones), the job screens show that export. Run it under a
// real display (or Xvfb) to see the desktop's own fonts and rendering.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "pages/check_data_page.h"
#include "pages/column_match_page.h"
#include "pages/csv_picker_page.h"
#include "pages/csv_preview_page.h"
#include "pages/location_editor_page.h"
#include "pages/main.h"
#include "pages/report_selection_page.h"
#include "pages/route_arguments.h"
#include "pages/site_details_page.h"
#include "platform/documents_folder.h"
#include "platform/key_value_store.h"
#include "reports/layout/font_choice.h"
#include "widgets/document_opener.h"
#include "widgets/file_dialogs.h"
#include "widgets/lazy_field_list.h"
#include "widgets/navigator.h"
#include "widgets/window_setup.h"

namespace {

QList<QSize> tourSizes;

// "_1366x768", with "@1.5x" when the screen scales.
QString sizeSuffix(const QWidget* window) {
    QString suffix = QStringLiteral("_%1x%2").arg(window->width()).arg(window->height());
    const qreal ratio = window->devicePixelRatioF();
    if (ratio != 1.0) suffix += QStringLiteral("@%1x").arg(ratio);
    return suffix;
}

void grabTo(QWidget* window, const QString& folder, const QString& name) {
    const QString file = folder + QLatin1Char('/') + name + sizeSuffix(window) + ".png";
    window->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

void save(QWidget* window, const QString& folder, const QString& name) {
    for (QSize size : tourSizes) {
        window->resize(size);
        QTest::qWait(150);
        grabTo(window, folder, name);
    }
}

// The whole screen, for what lies outside the window (a question in a window of its own).
void grabScreen(QWidget* window, const QString& folder, const QString& name) {
    const QString file = folder + QLatin1Char('/') + name + sizeSuffix(window) + ".png";
    window->screen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

QList<QSize> parseSizes(const QString& list, const QWidget& window) {
    QList<QSize> sizes;
    const QRect available = window.screen()->availableGeometry();
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("first")) {
            sizes.append(qr::firstWindowSize(available, QMargins()));
        } else if (item == QLatin1String("screen")) {
            sizes.append(available.size());
        } else {
            const QStringList wh = item.split(QLatin1Char('x'));
            sizes.append(QSize(wh.value(0).toInt(), wh.value(1).toInt()));
        }
    }
    return sizes;
}

QString writeSamples(const QString& dir) {
    QPdfWriter writer(dir + QStringLiteral("/sample.pdf"));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 24));
    painter.drawText(400, 800, QStringLiteral("Appliance Register — sample page"));
    painter.end();
    QFile csv(dir + QStringLiteral("/job.csv"));
    csv.open(QIODevice::WriteOnly);
    csv.write(
        "Test ID,Date,Site,Building,Room,Appliance,Result,Tester Name\n"
        "1,05/03/2024,Depot,Admin Building,Kitchen,Kettle,Pass,Ann\n"
        "2,05/03/2024,Depot,Admin Building,Office,Lamp,Fail,Ann\n"
        "3,06/03/2024,Depot,Workshop,Store,Drill,Pass,Bob\n");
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

// Answers every folder dialog with one folder, and the CSV dialog with given files.
class TourDialogs : public qr::platform::QtFileDialogs {
public:
    explicit TourDialogs(QString folder) : _folder(std::move(folder)) {}
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return _folder; }
    QStringList openCsvFiles(QWidget*, const QString&) override { return csvAnswer; }
    std::optional<qr::platform::PickedFile> openImage(QWidget*, const QStringList&,
                                                      const QString&) override {
        return imageAnswer;
    }
    QStringList csvAnswer;
    std::optional<qr::platform::PickedFile> imageAnswer;

private:
    QString _folder;
};

QWidget* namedOnTop(qr::Navigator* navigator, const QString& name) {
    for (QWidget* w : navigator->top()->findChildren<QWidget*>()) {
        if (w->accessibleName() == name && w->isVisible()) return w;
    }
    std::fprintf(stderr, "no control named %s\n", qPrintable(name));
    return nullptr;
}

void clickNamed(qr::Navigator* navigator, const QString& name) {
    if (QWidget* w = namedOnTop(navigator, name)) QTest::mouseClick(w, Qt::LeftButton);
}

bool waitForTop(qr::Navigator* navigator, const char* name, int ms = 30000) {
    return QTest::qWaitFor([&] { return navigator->top()->objectName() == QLatin1String(name); },
                           ms);
}

// A drag of `files` from a file manager held over `target`.
void dragOver(QWidget* target, const QStringList& files) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    delete data;
}

void dropOn(QWidget* target, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// What the job's check found in a messy export, then the report selection's way back to it.
void tourCheck(QWidget* window, qr::Navigator* navigator, const QString& out, const QString& dir) {
    QFile messy(dir + QStringLiteral("/messy.csv"));
    messy.open(QIODevice::WriteOnly);
    messy.write(
        "sep=;\n"
        "Test ID;Date;Building;Room;Appliance;Result;Re-test Date;Tester Name\n"
        "1;9/13/2021;Main;Office;Kettle;Pass;9/13/2022;Ann\n"
        "2;9/13/2021;Main;Office;\"Desk lamp\nwith shade\";Failed;9/13/2022;Ann\n"
        "3;9/14/2021;Main;Kitchen;13\" Monitor;X;N/A;Ann\n"
        "4;9/14/2021;Main;Kitchen;Toaster;F;9/14/2022;Ann\n"
        "5;9/14/2021;Main;Kitchen\n");
    messy.close();
    auto job = std::make_shared<qr::job::Job>(QStringList{messy.fileName(), messy.fileName()});
    job->merge();
    job->readRows();
    job->checkData([](char32_t c) { return qr::layout::FontChoice::installed().printable(c); });
    navigator->pushNamed(QStringLiteral("/check_data"), qr::jobArgument(job));
    save(window, out, QStringLiteral("check_data"));
    auto* check = qobject_cast<qr::CheckDataPage*>(navigator->top());
    check->setGroupOpen(0, true);
    check->setGroupOpen(2, true);
    save(window, out, QStringLiteral("check_data_open"));
    job->saveCorrectedCsv();
    navigator->pushNamed(QStringLiteral("/report_selection"), qr::jobArgument(job));
    auto* selection = qobject_cast<qr::ReportSelectionPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !selection->isLoading(); }, 30000);
    save(window, out, QStringLiteral("report_selection_with_check"));
    clickNamed(navigator, QStringLiteral("Check the data"));
    save(window, out, QStringLiteral("check_data_review"));
}

// The picker: empty, with a drag held over it, with files (the keyboard on Continue), and
// with a file gone since it was picked.
void tourPicker(QWidget* window, qr::Navigator* navigator, const QString& out, const QString& dir,
                TourDialogs& dialogs) {
    navigator->goHome();
    clickNamed(navigator, QStringLiteral("Create New Report"));
    save(window, out, QStringLiteral("csv_picker_empty"));
    QWidget* picker = navigator->top();
    QStringList files;
    for (int i = 1; i <= 8; ++i) files << dir + QStringLiteral("/export_%1.csv").arg(i);
    dragOver(picker, files);
    save(window, out, QStringLiteral("csv_picker_drop"));
    dropOn(picker, files);
    save(window, out, QStringLiteral("csv_picker_files"));

    // Picked with the dialog (the keyboard then on Continue); one is deleted before Continue.
    navigator->pop();
    clickNamed(navigator, QStringLiteral("Create New Report"));
    const QString gone = dir + QStringLiteral("/site-b-afternoon.csv");
    QFile::copy(dir + QStringLiteral("/job.csv"), gone);
    dialogs.csvAnswer = {dir + QStringLiteral("/job.csv"), gone};
    clickNamed(navigator, QStringLiteral("Select CSV Files"));
    save(window, out, QStringLiteral("csv_picker_picked"));
    QFile::remove(gone);
    auto* page = qobject_cast<qr::CsvPickerPage*>(navigator->top());
    clickNamed(navigator, QStringLiteral("Continue"));
    (void)QTest::qWaitFor([&] { return !page->isMerging(); }, 10000);
    save(window, out, QStringLiteral("csv_picker_missing"));
    navigator->goHome();
}

// The job screens: preview, location editor (one room renamed), report selection, a report
// in the preview, a Save ALL told on the preview, Save ALL while it writes, and home after it.
void tourJob(QWidget* window, qr::Navigator* navigator, const QString& out, const QString& csv) {
    navigator->pushNamed(QStringLiteral("/csv_preview"), QStringList{csv});
    auto* preview = qobject_cast<qr::CsvPreviewPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !preview->isLoading(); }, 30000);
    save(window, out, QStringLiteral("csv_preview"));
    navigator->pushNamed(QStringLiteral("/csv_preview"), QStringList{});
    (void)QTest::qWaitFor([&] { return navigator->top()->findChild<QLabel*>() != nullptr; }, 5000);
    save(window, out, QStringLiteral("csv_preview_empty"));

    navigator->pushNamed(QStringLiteral("/site_details"), QStringList{csv});
    save(window, out, QStringLiteral("site_details"));
    clickNamed(navigator, QStringLiteral("Next"));
    // Straight after the click: the export is still being read.
    grabTo(window, out, QStringLiteral("site_details_next_busy"));
    (void)waitForTop(navigator, "LocationEditorPage");
    auto* editor = qobject_cast<qr::LocationEditorPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !editor->isSaving(); }, 30000);
    save(window, out, QStringLiteral("location_editor"));
    QTest::keyClicks(editor->filter(), QStringLiteral("o"));
    save(window, out, QStringLiteral("location_editor_filtered"));
    editor->filter()->clear();
    QLineEdit* room = editor->column(QStringLiteral("Rooms"))->fieldAt(1);
    room->setFocus();
    QTest::keyClick(room, Qt::Key_End);
    QTest::keyClicks(room, QStringLiteral(" east"));
    (void)QTest::qWaitFor([&] { return editor->justSaved(); }, 10000);
    grabTo(window, out, QStringLiteral("location_editor_saved"));
    QTest::keyClicks(room, QStringLiteral(" wing"));
    editor->next();
    // Straight after the click: the save it waits for has not ended yet.
    grabTo(window, out, QStringLiteral("location_editor_next_busy"));
    (void)waitForTop(navigator, "ReportSelectionPage");
    auto* selection = qobject_cast<qr::ReportSelectionPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !selection->isLoading(); }, 30000);
    save(window, out, QStringLiteral("report_selection"));
    navigator->showMessage(QStringLiteral("Could not save all reports. /media/usb/Jobs: the folder "
                                          "could not be created (Read-only file system)"),
                           qr::MessageBar::Kind::Error);
    save(window, out, QStringLiteral("report_selection_error"));
    navigator->messageBar()->dismissSticky();
    clickNamed(navigator, QStringLiteral("Appliance Register"));
    QTest::qWait(100);
    grabTo(window, out, QStringLiteral("report_selection_busy"));
    (void)waitForTop(navigator, "PdfViewerPage");
    QTest::qWait(800);
    save(window, out, QStringLiteral("report_preview"));
    // A Save ALL that ends while the preview is shown (the user opened it while the save ran):
    // told on the preview, and again back on Select Report.
    selection->saveAllReports();
    (void)QTest::qWaitFor([&] { return !selection->isSavingAll(); }, 120000);
    save(window, out, QStringLiteral("save_all_told_on_preview"));
    navigator->pop();
    save(window, out, QStringLiteral("save_all_told_back"));
    navigator->messageBar()->dismissSticky();
    clickNamed(navigator, QStringLiteral("Save ALL Reports"));
    QTest::qWait(300);
    grabTo(window, out, QStringLiteral("save_all_progress"));
    (void)waitForTop(navigator, "HomePage", 120000);
    save(window, out, QStringLiteral("home_after_save_all"));
    navigator->messageBar()->dismissSticky();
}

// Report settings: the form, a refused logo, the question on going back with changes, and Save
// busy while a logo just picked is checked.
void tourSettings(QWidget* window, qr::Navigator* navigator, const QString& out,
                  TourDialogs& dialogs) {
    navigator->goHome();
    clickNamed(navigator, QStringLiteral("Report Settings"));
    save(window, out, QStringLiteral("report_settings"));
    navigator->showMessage(
        QStringLiteral("This logo cannot be printed. /home/user/Pictures/logo.webp: "
                       "the image data (5120 bytes) is not an image that can be "
                       "read (Unsupported image format); use a PNG or JPEG file"),
        qr::MessageBar::Kind::Error);
    save(window, out, QStringLiteral("report_settings_refused"));
    navigator->messageBar()->dismissSticky();
    QLineEdit* company = navigator->top()->findChild<QLineEdit*>();
    company->setFocus();
    QTest::keyClicks(company, QStringLiteral(" Ltd"));
    // The question is a window of its own: the screen is grabbed while it is asked.
    QTimer::singleShot(400, window, [window, out] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        grabScreen(window, out, QStringLiteral("report_settings_discard"));
        if (!box) return;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QLatin1String("Discard")) b->click();
        }
    });
    clickNamed(navigator, QStringLiteral("Back"));

    // Save pressed while the logo just picked is still being checked: Save is busy until the
    // check ends, then stores it and closes.
    QImage picture(1200, 600, QImage::Format_RGB32);
    picture.fill(QColor(0x1f, 0x4e, 0x8c));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    dialogs.imageAnswer = qr::platform::PickedFile{QStringLiteral("/home/user/logo.png"), bytes};
    (void)waitForTop(navigator, "HomePage");
    clickNamed(navigator, QStringLiteral("Report Settings"));
    QTest::qWait(150);
    clickNamed(navigator, QStringLiteral("Tap to upload logo"));
    clickNamed(navigator, QStringLiteral("Save"));
    // Only the layout runs before the picture, not the check's result, so Save is still busy.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    grabTo(window, out, QStringLiteral("report_settings_save_busy"));
    (void)waitForTop(navigator, "HomePage");
    dialogs.imageAnswer.reset();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sizes = qEnvironmentVariable("QR_TOUR_SIZES", QStringLiteral("900x700,1600x900"));
    if (int at = int(args.indexOf(QStringLiteral("--sizes"))); at >= 0) {
        sizes = args.value(at + 1);
        args.remove(at, 2);
    }
    if (args.isEmpty()) {
        std::fputs("usage: screen_tour OUTPUT_FOLDER [EXPORT.csv] [--sizes SIZE,...]\n", stderr);
        return 2;
    }
    QString out = args[0];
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
    auto dialogs = std::make_shared<TourDialogs>(dir);
    qr::platform::FileDialogs::setShared(dialogs);

    QWidget window;
    std::unique_ptr<QWidget> root = qr::main();
    auto* navigator = static_cast<qr::Navigator*>(root.get());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root.release());
    window.show();
    QTest::qWait(300);
    // As the program opens it on this screen, before any size of the tour.
    grabTo(&window, out, QStringLiteral("home_as_opened"));
    window.setMinimumSize(0, 0);
    tourSizes = parseSizes(sizes, window);

    save(&window, out, QStringLiteral("home"));
    dragOver(navigator->top(), {dir + QStringLiteral("/job.csv")});
    save(&window, out, QStringLiteral("home_drop"));
    navigator->top()->findChild<QWidget*>(QStringLiteral("dropHighlight"))->hide();
    tourPicker(&window, navigator, out, dir, *dialogs);

    navigator->pushNamed(QStringLiteral("/column_match"), QStringList{dir + "/foreign.csv"});
    auto* match = qobject_cast<qr::ColumnMatchPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !match->isLoading(); }, 10000);
    save(&window, out, QStringLiteral("column_match"));
    navigator->pushNamed(QStringLiteral("/column_match"), QStringList{dir + "/partial.csv"});
    match = qobject_cast<qr::ColumnMatchPage*>(navigator->top());
    (void)QTest::qWaitFor([&] { return !match->isLoading(); }, 10000);
    save(&window, out, QStringLiteral("column_match_partly_known"));
    navigator->goHome();
    navigator->pushNamed(QStringLiteral("/site_details"), QStringList{dir + "/job.csv"});
    // The smallest the window can be made: the form scrolls.
    window.resize(640, 480);
    QTest::qWait(150);
    grabTo(&window, out, QStringLiteral("site_details_smallest"));
    navigator->showMessage(QStringLiteral("Could not read the CSV file. /data/job.csv: line 3 is "
                                          "not valid UTF-8"),
                           qr::MessageBar::Kind::Error);
    save(&window, out, QStringLiteral("site_details_error"));
    navigator->messageBar()->dismissSticky();
    navigator->goHome();
    tourCheck(&window, navigator, out, dir);
    navigator->goHome();
    tourJob(&window, navigator, out, args.size() > 1 ? args[1] : dir + QStringLiteral("/job.csv"));
    tourSettings(&window, navigator, out, *dialogs);
    navigator->pushNamed(QStringLiteral("/pdf_viewer"), QVariantMap{{"path", dir + "/gone.pdf"}});
    save(&window, out, QStringLiteral("pdf_viewer_missing"));
    navigator->pushNamed(QStringLiteral("/report_selection"), QVariant());
    save(&window, out, QStringLiteral("invalid_arguments"));
    navigator->goHome();
    navigator->showMessage(QStringLiteral("Settings saved"));
    save(&window, out, QStringLiteral("home_settings_saved"));
    qr::platform::FileDialogs::setShared(nullptr);
    return 0;
}
