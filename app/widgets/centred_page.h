#pragma once

class QVBoxLayout;
class QWidget;

namespace qr {

class TitleBar;

/// The parts of a form-like screen made by buildCentredPage.
struct CentredPage {
    TitleBar* bar;        ///< the title bar at the top, with the accent back arrow and no title
    QWidget* body;        ///< the centred column, at most the given width
    QVBoxLayout* column;  ///< the body's layout, for the screen's content
};

/// Gives `page` a white background, a title bar, and below it a column of at most
/// `maxBodyWidth` pixels, centred, that takes all the height; inside a frameless scroll area
/// when `scrolls` is true. The column's margins and spacing are the caller's to set.
CentredPage buildCentredPage(QWidget* page, int maxBodyWidth, bool scrolls = false);

}  // namespace qr
