#pragma once

#include <QLabel>
#include <QTimer>

namespace qr {

/// The short message at the bottom of the window: a confirmation ("Settings saved") or what
/// went wrong. It belongs to the navigator, not to a page, so it stays visible on the screen
/// that is returned to.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    /// Info passes quickly; a warning (the job goes on) and an error stay longer to be read.
    enum class Kind { Info, Warning, Error };

    explicit MessageBar(QWidget* parent);
    /// Shows `text` for a while (errors stay longer, as they need reading) and tells
    /// assistive technology about it.
    void showMessage(const QString& text, Kind kind);
    /// Places the bar at the bottom centre of its parent; called when the parent resizes.
    void reposition();

Q_SIGNALS:
    /// The bar went away; the navigator gives its room back to the screen.
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QTimer _hideTimer;
};

}  // namespace qr
