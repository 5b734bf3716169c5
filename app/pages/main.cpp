#include "pages/main.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>
#include <exception>

#include "pages/check_data_page.h"
#include "pages/column_match_page.h"
#include "pages/csv_picker_page.h"
#include "pages/csv_preview_page.h"
#include "pages/home_page.h"
#include "pages/location_editor_page.h"
#include "pages/location_saver.h"
#include "pages/pdf_viewer_page.h"
#include "pages/report_selection_page.h"
#include "pages/report_settings_page.h"
#include "pages/route_arguments.h"
#include "pages/site_details_page.h"
#include "platform/key_value_store.h"
#include "widgets/background_task.h"
#include "widgets/confirm.h"
#include "widgets/navigator.h"
#include "widgets/platform_services.h"
#include "widgets/route_table.h"
#include "widgets/window_setup.h"

namespace qr {

namespace {

// Runs the window set-up once, after the host has first shown the window: the set-up then
// brings it to its remembered (or first) size and place and re-shows it, as the window may
// come up maximised or full screen.
class WindowSetUpOnFirstShow : public QObject {
public:
    explicit WindowSetUpOnFirstShow(QWidget* root) : QObject(root), _root(root) {
        root->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _root && event->type() == QEvent::Show) {
            _root->removeEventFilter(this);
            QPointer<QWidget> root = _root;
            QTimer::singleShot(0, root, [root] {
                setUpWindow(root->window(), platform::KeyValueStore::shared());
            });
        }
        return false;
    }

private:
    QWidget* _root;
};

// The toolkit's light look on every desktop, whatever the system's colour scheme.
void applyLightTheme() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Highlight, QColor(0xF7, 0x31, 0x04));
    QApplication::setPalette(palette);
}

}  // namespace

RouteTable appRoutes() {
    RouteTable table;
    // The picker, empty, or with the files dropped on the home screen.
    table.add(QStringLiteral("/csv_picker"), [](const QVariant& argument) -> QWidget* {
        auto* picker = new CsvPickerPage;
        if (auto paths = textListArgument(argument)) picker->addFiles(*paths);
        return picker;
    });
    table.add(QStringLiteral("/report_settings"),
              [](const QVariant&) -> QWidget* { return new ReportSettingsPage; });
    // The screens of a job take the job the screen before handed on, or what the route names
    // as a path (a merged export, rows read from it, a corrected CSV) to start one from.
    table.add(QStringLiteral("/site_details"), [](const QVariant& argument) -> QWidget* {
        if (auto job = jobArgument(argument)) return new SiteDetailsPage(*job);
        auto paths = textListArgument(argument);
        return paths ? new SiteDetailsPage(job::Job::fromMerged(paths->value(0))) : nullptr;
    });
    table.add(QStringLiteral("/column_match"), [](const QVariant& argument) -> QWidget* {
        if (auto job = jobArgument(argument)) return new ColumnMatchPage(*job);
        auto paths = textListArgument(argument);
        return paths ? new ColumnMatchPage(job::Job::fromMerged(paths->value(0))) : nullptr;
    });
    // What the job's check found; with "review" set, opened again from the report selection.
    table.add(QStringLiteral("/check_data"), [](const QVariant& argument) -> QWidget* {
        auto job = jobArgument(argument);
        if (!job) return nullptr;
        return new CheckDataPage(*job, argument.toMap().value(QStringLiteral("review")).toBool());
    });
    table.add(QStringLiteral("/location_editor"), [](const QVariant& argument) -> QWidget* {
        if (auto job = jobArgument(argument)) return new LocationEditorPage(*job);
        auto values = rowsArgument(argument);
        return values ? new LocationEditorPage(job::Job::fromRows(values->first, values->second))
                      : nullptr;
    });
    table.add(QStringLiteral("/report_selection"), [](const QVariant& argument) -> QWidget* {
        if (auto job = jobArgument(argument)) return new ReportSelectionPage(*job);
        auto path = mapTextArgument(argument, QStringLiteral("csvPath"));
        return path ? new ReportSelectionPage(job::Job::fromCorrected(*path)) : nullptr;
    });
    // The preview shows a report this run wrote from its layout; any other PDF goes to the
    // desktop's viewer. "report" and "copyName" (optional) name the report and its copy.
    auto preview = [](const QString& pathKey) {
        return [pathKey](const QVariant& argument) -> QWidget* {
            auto path = mapTextArgument(argument, pathKey);
            if (!path) return nullptr;
            PreviewNames names;
            names.report = mapTextArgument(argument, QStringLiteral("report")).value_or(QString());
            names.copyName =
                mapTextArgument(argument, QStringLiteral("copyName")).value_or(QString());
            return new PdfViewerPage(*path, names);
        };
    };
    table.add(QStringLiteral("/pdf_viewer"), preview(QStringLiteral("path")));
    table.add(QStringLiteral("/report_preview"), preview(QStringLiteral("pdfPath")));
    table.add(QStringLiteral("/csv_preview"), [](const QVariant& argument) -> QWidget* {
        auto paths = textListArgument(argument);
        return paths ? new CsvPreviewPage(*paths) : nullptr;
    });
    return table;
}

Navigator* buildScreens() {
    auto* navigator = new Navigator(new HomePage, appRoutes());
    navigator->setObjectName(QStringLiteral("Screens"));
    navigator->setAccessibleName(applicationTitle());
    navigator->setApplicationTitle(applicationTitle());
    // Location edits still due are written before the window goes, whatever closes it; if
    // they cannot be, the user is told and may stay.
    setCloseCheck(navigator, [navigator] {
        const QStringList failures = LocationSaver::finishAll();
        if (failures.isEmpty()) return true;
        return askToConfirm(navigator, QStringLiteral("Quit without saving?"),
                            failures.join(QLatin1Char('\n')) +
                                QStringLiteral("\n\nQuit now and lose the location edits not "
                                               "saved, or stay and try again?"),
                            QStringLiteral("Quit"), QStringLiteral("Stay"));
    });
    return navigator;
}

std::unique_ptr<QWidget> main() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCritical("The application module needs a QApplication.");
        return nullptr;
    }
    registerPlatformServices(platformServices(),
                             [](const QString& line) { qWarning().noquote() << line; });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Work still running when the program ends is stopped, so that the program ends at once
    // rather than when the work would have; only location edits still due are written first,
    // as they are the user's own and take a moment at most.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        LocationSaver::finishAll();
        cancelAllBackgroundWork();
    });
#ifdef Q_OS_WIN
    // The threads of background work are kept, not ended when idle: with MinGW a thread's end
    // runs a thread-local clean-up in Qt that crashes (seen under Wine).
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
#endif
    applyLightTheme();
    try {
        std::unique_ptr<QWidget> root(buildScreens());
        new WindowSetUpOnFirstShow(root.get());
        return root;
    } catch (const std::exception& error) {
        qCritical().noquote() << "The screens could not be built:" << error.what();
        return nullptr;
    }
}

}  // namespace qr
