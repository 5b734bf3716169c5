#pragma once

#include <QFrame>
#include <QTimer>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace qr {

/// A button on a message, such as "Open folder".
struct MessageAction {
    QString label;
    std::function<void()> run;
};

/// The short message at the bottom of the window: a confirmation ("Settings saved") or what
/// went wrong. It lies over the screen's lower edge rather than taking room from it, and it
/// belongs to the navigator, not to a page, so it stays visible on the screen that is
/// returned to. Assistive technology meets it as an alert (errors) or a status line.
class MessageBar : public QFrame {
    Q_OBJECT
public:
    /// Info passes quickly; a warning (the job goes on) and an error stay longer to be read.
    enum class Kind { Info, Warning, Error };

    explicit MessageBar(QWidget* parent);
    /// Shows `text` for a while (errors stay longer, as they need reading) and tells
    /// assistive technology about it. A message with an action stays until the user goes on
    /// (see dismissSticky) or another message takes its place.
    void showMessage(const QString& text, Kind kind, std::optional<MessageAction> action = {});
    /// Hides a message that stays until the user goes on; a timed message is left to its timer.
    void dismissSticky();
    /// Places the bar at the bottom centre of its parent; called when the parent resizes.
    void reposition();

    QString text() const;
    Kind kind() const { return _kind; }
    /// True while the shown message waits for the user instead of a timer.
    bool isSticky() const { return _sticky; }
    /// The action's button (hidden when the message has none).
    QPushButton* actionButton() const { return _actionButton; }

protected:
    /// A click on a timed message puts it away at once, uncovering what lies beneath.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* _text;
    QPushButton* _actionButton;
    std::function<void()> _action;
    Kind _kind = Kind::Info;
    bool _sticky = false;
    QTimer _hideTimer;
};

}  // namespace qr
