#pragma once

#include <QWidget>

class QToolButton;

namespace qr {

/// The bar at the top of a screen: a back arrow that closes the screen (Escape does the
/// same), and an optional title. The arrow has no text, so it is named "Back" for assistive
/// technology.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(const QString& title, const QColor& arrowColour, QWidget* parent = nullptr);

private:
    QToolButton* _back;
};

}  // namespace qr
