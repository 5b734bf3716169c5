#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace qr {

class TitleBar;

// The title bar is shared by every screen; a few screens show more in it (a bold title of
// their own size, a saved mark, a refresh button). These add to a bar made without a title.

/// Puts `text` after the back arrow, at `pixelSize` and `weight`, in black; returns the label.
QLabel* addTitle(TitleBar* bar, const QString& text, int pixelSize, QFont::Weight weight);
/// Puts `widget` after the title (`atEnd` false) or at the far end of the bar (`atEnd` true).
void addToTitleBar(TitleBar* bar, QWidget* widget, bool atEnd);

}  // namespace qr
