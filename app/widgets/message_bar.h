#pragma once

#include <QFrame>
#include <QTimer>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace qr {

/// A button on a message, such as "Open folder".
struct MessageAction {
    QString label;
    std::function<void()> run;
};

/// The short message at the bottom of the window: a confirmation ("Settings saved") or what
/// went wrong. It takes its own room under the screens (see Navigator), so it never covers a
/// screen's buttons, and it belongs to the navigator, not to a page, so a confirmation stays
/// visible on the screen that is returned to.
///
/// A confirmation fades after a few seconds. An error or a warning stays until the user
/// dismisses it, another message takes its place, or the user goes on to another screen; so
/// does a message with an action. Assistive technology meets the bar as an alert (errors and
/// warnings) or a status line, named by its text; its text, its action and its dismiss button
/// are reached by Tab after the screen's own controls.
class MessageBar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Info, Warning, Error };

    explicit MessageBar(QWidget* parent);
    /// Shows `text` and tells assistive technology about it.
    void showMessage(const QString& text, Kind kind, std::optional<MessageAction> action = {});
    /// Hides a message that stays until the user goes on; a fading one is left to fade.
    void dismissSticky();
    /// Hides the message if it still says `text`.
    void withdraw(const QString& text);

    QString text() const;
    Kind kind() const { return _kind; }
    /// True while the shown message waits for the user instead of a timer.
    bool isSticky() const { return _sticky; }
    /// The action's button (hidden when the message has none).
    QPushButton* actionButton() const { return _actionButton; }
    /// The button that puts the message away.
    QToolButton* dismissButton() const { return _dismissButton; }
    /// The label holding the text.
    QLabel* textLabel() const { return _text; }

    /// How long a confirmation shows.
    static constexpr int kInfoMs = 4000;

    /// As wide as the window allows up to its most, and as high as its text needs at that
    /// width (the layouts would otherwise measure its height for the window's whole width).
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    /// A click on a fading message puts it away at once.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void dismiss();
    int preferredWidth() const;

    QLabel* _text;
    QPushButton* _actionButton;
    QToolButton* _dismissButton;
    std::function<void()> _action;
    Kind _kind = Kind::Info;
    bool _sticky = false;
    QTimer _hideTimer;
};

}  // namespace qr
