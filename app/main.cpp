/*
 * Starts the application's screens and maps route names to pages. main registers the platform
 * services, sets the locale and theme, and only then builds the navigator, whose pages are made
 * under those settings. Each route unpacks its argument first and makes a page only when that
 * gives a value. The window set-up waits until the root widget is first shown.
 */
#include "main.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <exception>

#include "column_match_page.h"
#include "csv_preview_page.h"
#include "home_page.h"
#include "location_editor_page.h"
#include "pdf_viewer_page.h"
#include "platform/key_value_store.h"
#include "report_selection_page.h"
#include "site_details_page.h"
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
    // The root is also the parent, so the filter lives as long as the widget it watches and needs
    // no other owner.
    explicit WindowSetUpOnFirstShow(QWidget* root) : QObject(root), _root(root) {
        root->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _root && event->type() == QEvent::Show) {
            // Removed at the first show, since the set-up shows the window again and would
            // otherwise trigger itself.
            _root->removeEventFilter(this);
            QPointer<QWidget> root = _root;
            // A zero delay lets the current show event finish first. With root as the context, the
            // call is dropped if the widget is destroyed before the timer fires.
            QTimer::singleShot(0, root, [root] {
                setUpWindow(root->window(), platform::KeyValueStore::shared());
            });
        }
        // The event is only observed; returning false lets the widget handle it as usual.
        return false;
    }

private:
    QWidget* _root;
};

// The toolkit's light look on every desktop, whatever the system's colour scheme.
void applyLightTheme() {
    // create gives null for a style it does not know, in which case the current style stays.
    // setStyle takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    // Read after the style is set, so the palette is the new style's own with just the highlight
    // changed.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Highlight, QColor(0xF7, 0x31, 0x04));
    QApplication::setPalette(palette);
}

}  // namespace

// A factory returns null when its argument does not hold what the page needs.
RouteTable appRoutes() {
    RouteTable table;
    table.add(QStringLiteral("/site_details"), [](const QVariant& argument) -> QWidget* {
        auto paths = textListArgument(argument);
        return paths ? new SiteDetailsPage(*paths) : nullptr;
    });
    table.add(QStringLiteral("/column_match"), [](const QVariant& argument) -> QWidget* {
        auto paths = textListArgument(argument);
        return paths ? new ColumnMatchPage(*paths) : nullptr;
    });
    table.add(QStringLiteral("/location_editor"), [](const QVariant& argument) -> QWidget* {
        auto values = rowsArgument(argument);
        return values ? new LocationEditorPage(values->first, values->second) : nullptr;
    });
    table.add(QStringLiteral("/report_selection"), [](const QVariant& argument) -> QWidget* {
        auto path = mapTextArgument(argument, QStringLiteral("csvPath"));
        return path ? new ReportSelectionPage(*path) : nullptr;
    });
    table.add(QStringLiteral("/pdf_viewer"), [](const QVariant& argument) -> QWidget* {
        auto path = mapTextArgument(argument, QStringLiteral("path"));
        return path ? new PdfViewerPage(*path) : nullptr;
    });
    // Opens the same page as "/pdf_viewer", but takes the path from the key "pdfPath" instead of
    // "path".
    table.add(QStringLiteral("/report_preview"), [](const QVariant& argument) -> QWidget* {
        auto path = mapTextArgument(argument, QStringLiteral("pdfPath"));
        return path ? new PdfViewerPage(*path) : nullptr;
    });
    table.add(QStringLiteral("/csv_preview"), [](const QVariant& argument) -> QWidget* {
        auto paths = textListArgument(argument);
        return paths ? new CsvPreviewPage(*paths) : nullptr;
    });
    return table;
}

Navigator* MyApp::build() {
    auto* navigator = new Navigator(new HomePage, appRoutes());
    navigator->setObjectName(QStringLiteral("MyApp"));
    navigator->setAccessibleName(title());
    return navigator;
}

std::unique_ptr<QWidget> main() {
    // Widgets need a QApplication; a missing instance and a plain QCoreApplication both give null
    // here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCritical("The application module needs a QApplication.");
        return nullptr;
    }
    registerPlatformServices(platformServices(),
                             [](const QString& line) { qWarning().noquote() << line; });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    applyLightTheme();
    try {
        std::unique_ptr<QWidget> root(MyApp::build());
        // Not a leak: the object makes itself a child of root and is deleted with it.
        new WindowSetUpOnFirstShow(root.get());
        return root;
    } catch (const std::exception& error) {
        qCritical().noquote() << "The screens could not be built:" << error.what();
        return nullptr;
    }
}

}  // namespace qr
