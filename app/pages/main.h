#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace qr {

class Navigator;
class RouteTable;

/// The application's named routes, the one way its screens open one another: "/csv_picker",
/// "/report_settings", "/column_match", "/site_details", "/location_editor",
/// "/report_selection", "/pdf_viewer", "/report_preview" and "/csv_preview".
RouteTable appRoutes();

/// The application's name as users see it.
inline QString applicationTitle() {
    return QStringLiteral("Quorvane Reports");
}

/// The root of the user interface: the screen stack with the home screen at the bottom and
/// the application's named routes, showing the home screen. It keeps no state of its own.
Navigator* buildScreens();

/// The module's entry: sets up the platform services, the locale and the look, and builds the
/// root for the host to put into its window. When the window is first shown it is brought to
/// its starting size and place. Needs a QApplication. Returns null when the root cannot be
/// built (the reason is written to the console).
std::unique_ptr<QWidget> main();

}  // namespace qr
