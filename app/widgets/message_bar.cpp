/*
 * Builds and runs the bar that shows one message at a time, and gives assistive technology a live
 * view of it. showMessage stores the kind, action and stickiness, restyles and remeasures the bar,
 * then either starts the hide timer or stops it. Stickiness decides what happens afterwards: a
 * fading message ends by the timer or a click, a sticky one through its dismiss button or a
 * caller. Except for the timer, which just hides the bar, these ways out meet in dismiss, which
 * also clears the state.
 */
#include "widgets/message_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qr {

namespace {

constexpr int kMaxWidth = 640;
constexpr int kSideGap = 16;  // between the bar and the window's sides, at least
constexpr int kMinHeight = 44;

// Screen readers announce an alert at once and read a status line when it changes: errors
// and warnings are alerts, confirmations are status lines. The name is the message itself.
class MessageBarAccessible : public QAccessibleWidget {
public:
    explicit MessageBarAccessible(MessageBar* bar) : QAccessibleWidget(bar) {}

    // Asks the bar for its kind on each call, so one interface object stays right when an error is
    // replaced by a confirmation.
    QAccessible::Role role() const override {
        return bar()->kind() != MessageBar::Kind::Info ? QAccessible::AlertMessage
                                                       : QAccessible::StatusBar;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Description) return bar()->text();
        return QAccessibleWidget::text(t);
    }

private:
    // The cast holds because the constructor accepts nothing but a MessageBar.
    MessageBar* bar() const { return static_cast<MessageBar*>(widget()); }
};

// Null for other objects leaves them to the other accessibility factories.
QAccessibleInterface* messageBarFactory(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<MessageBar*>(object)) return new MessageBarAccessible(bar);
    return nullptr;
}

}  // namespace

MessageBar::MessageBar(QWidget* parent)
    : QFrame(parent),
      _text(new QLabel(this)),
      _actionButton(new QPushButton(this)),
      _dismissButton(new QToolButton(this)) {
    // A function-local static, so the first bar built installs the factory for the whole
    // application and later bars skip it.
    static const bool factoryInstalled = (QAccessible::installFactory(messageBarFactory), true);
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("messageBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _text->setObjectName(QStringLiteral("messageText"));
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignCenter);
    // Reached by Tab, so that a keyboard user can read (and copy) what went wrong.
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _text->setFocusPolicy(Qt::TabFocus);
    _actionButton->setObjectName(QStringLiteral("messageAction"));
    _actionButton->setCursor(Qt::PointingHandCursor);
    _actionButton->hide();
    // Looks up _action at click time, so this single connection serves every message. Running the
    // action does not itself close the bar.
    connect(_actionButton, &QPushButton::clicked, this, [this] {
        if (_action) _action();
    });
    _dismissButton->setObjectName(QStringLiteral("messageDismiss"));
    _dismissButton->setText(QStringLiteral("×"));
    _dismissButton->setAccessibleName(QStringLiteral("Dismiss message"));
    _dismissButton->setToolTip(QStringLiteral("Dismiss message"));
    _dismissButton->setCursor(Qt::PointingHandCursor);
    _dismissButton->setFocusPolicy(Qt::StrongFocus);
    _dismissButton->setFixedSize(28, 28);
    connect(_dismissButton, &QToolButton::clicked, this, &MessageBar::dismiss);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(12);
    layout->addWidget(_text, 1);
    layout->addWidget(_actionButton, 0, Qt::AlignVCenter);
    layout->addWidget(_dismissButton, 0, Qt::AlignVCenter);
    hide();
    _hideTimer.setSingleShot(true);
    // Hiding is enough here: the timer runs only for messages that are not sticky, and those have
    // no action to clear.
    connect(&_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

QString MessageBar::text() const {
    return _text->text();
}

// The parent's width less both gaps, held between 100 and kMaxWidth: a parent 1000 wide gives 640,
// one of 500 gives 468, and one of 100 gives 100, as the lower bound wins over the gaps.
int MessageBar::preferredWidth() const {
    const int room = parentWidget() ? parentWidget()->width() - 2 * kSideGap : kMaxWidth;
    return qMax(qMin(kMaxWidth, room), 100);
}

QSize MessageBar::sizeHint() const {
    // Measured with the style the message is shown in (its font size comes from it).
    _text->ensurePolished();
    const int width = preferredWidth();
    // The vertical size policy is Fixed, so this height is the one the bar gets; a width change
    // needs updateGeometry to have it measured again.
    return {width, qMax(layout()->totalHeightForWidth(width), kMinHeight)};
}

void MessageBar::showMessage(const QString& text, Kind kind, std::optional<MessageAction> action) {
    _kind = kind;
    const char* fill = kind == Kind::Error     ? "#B3261E"
                       : kind == Kind::Warning ? "#8A4B00"
                                               : "#323232";
    // The selectors match the object names set in the constructor; change both together or the
    // styling is lost.
    setStyleSheet(QStringLiteral("QFrame#messageBar { background: %1; border-radius: 6px; }"
                                 "QLabel#messageText { color: white; font-size: 14px; "
                                 "border-radius: 3px; padding: 2px; }"
                                 "QLabel#messageText:focus { background: rgba(255,255,255,40); }"
                                 "QPushButton#messageAction { color: #FFB59E; background: "
                                 "transparent; border: 1px solid #FFB59E; border-radius: 4px; "
                                 "padding: 6px 12px; font-size: 14px; font-weight: 600; }"
                                 "QPushButton#messageAction:focus { background: "
                                 "rgba(255,255,255,40); }"
                                 "QToolButton#messageDismiss { color: white; background: "
                                 "transparent; border: none; border-radius: 14px; font-size: "
                                 "18px; font-weight: bold; }"
                                 "QToolButton#messageDismiss:hover, QToolButton#messageDismiss:"
                                 "focus { background: rgba(255,255,255,50); }")
                      .arg(QLatin1String(fill)));
    _text->setText(text);
    _text->setAccessibleName(text);
    setAccessibleName(text);
    // A confirmation fades; what needs reading or doing stays until the user goes on.
    _sticky = action.has_value() || kind != Kind::Info;
    _action = action ? action->run : std::function<void()>();
    // Set for every message, so a button left from the previous one disappears when the new one
    // has no action.
    _actionButton->setVisible(action.has_value());
    if (action) {
        _actionButton->setText(action->label);
        _actionButton->setAccessibleName(action->label);
    }
    _dismissButton->setVisible(_sticky);
    show();
    // The new text may need another number of lines: measured again.
    layout()->invalidate();
    updateGeometry();
    if (_sticky) {
        // A confirmation shown just before may still have its timer running, which would hide this
        // message early.
        _hideTimer.stop();
    } else {
        // Starting a running timer begins the interval again, so a second confirmation gets its
        // full time.
        _hideTimer.start(kInfoMs);
    }
    // Sent last, when the text, kind and visibility that a screen reader may query in response are
    // already in place.
    QAccessibleEvent event(this,
                           kind == Kind::Info ? QAccessible::NameChanged : QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void MessageBar::dismissSticky() {
    if (_sticky) dismiss();
}

// Comparing the text leaves alone a newer message that has taken the place of the caller's.
void MessageBar::withdraw(const QString& text) {
    if (isVisible() && _text->text() == text) dismiss();
}

void MessageBar::dismiss() {
    _hideTimer.stop();
    _sticky = false;
    // Releases whatever the callable captured, rather than holding it until the next message.
    _action = {};
    // A control of the bar with the focus hands it on to the next one of the window.
    hide();
}

void MessageBar::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (!_sticky) dismiss();
}

}  // namespace qr
