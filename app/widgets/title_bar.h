#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace qr {

/// The bar at the top of a screen: a back arrow that closes the screen (Escape does the
/// same), and an optional title. The arrow has no text, so it is named "Back" for assistive
/// technology.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(const QString& title, const QColor& arrowColour, QWidget* parent = nullptr);

    /// The title shown (the empty text for none).
    QString title() const;
    /// Changes the title, for screens whose title follows what they show.
    void setTitle(const QString& title);

private:
    QToolButton* _back;
    QLabel* _title;
};

}  // namespace qr
