#include "widgets/message_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qr {

namespace {

constexpr int kInfoMs = 4000;
constexpr int kErrorMs = 10000;
constexpr int kMaxWidth = 640;
constexpr int kMinHeight = 44;
constexpr int kBottomGap = 12;

// Screen readers announce an alert at once and read a status line when it changes: errors
// are alerts, confirmations are status lines. The name is the message itself.
class MessageBarAccessible : public QAccessibleWidget {
public:
    explicit MessageBarAccessible(MessageBar* bar) : QAccessibleWidget(bar) {}

    QAccessible::Role role() const override {
        return bar()->kind() != MessageBar::Kind::Info ? QAccessible::AlertMessage
                                                       : QAccessible::StatusBar;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Description) return bar()->text();
        return QAccessibleWidget::text(t);
    }

private:
    MessageBar* bar() const { return static_cast<MessageBar*>(widget()); }
};

QAccessibleInterface* messageBarFactory(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<MessageBar*>(object)) return new MessageBarAccessible(bar);
    return nullptr;
}

}  // namespace

MessageBar::MessageBar(QWidget* parent)
    : QFrame(parent), _text(new QLabel(this)), _actionButton(new QPushButton(this)) {
    static const bool factoryInstalled = (QAccessible::installFactory(messageBarFactory), true);
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("messageBar"));
    _text->setObjectName(QStringLiteral("messageText"));
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignCenter);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _actionButton->setObjectName(QStringLiteral("messageAction"));
    _actionButton->setCursor(Qt::PointingHandCursor);
    _actionButton->hide();
    connect(_actionButton, &QPushButton::clicked, this, [this] {
        if (_action) _action();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    layout->addWidget(_text, 1);
    layout->addWidget(_actionButton, 0, Qt::AlignVCenter);
    hide();
    _hideTimer.setSingleShot(true);
    connect(&_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

QString MessageBar::text() const {
    return _text->text();
}

void MessageBar::showMessage(const QString& text, Kind kind, std::optional<MessageAction> action) {
    _kind = kind;
    const char* fill = kind == Kind::Error     ? "#B3261E"
                       : kind == Kind::Warning ? "#8A4B00"
                                               : "#323232";
    setStyleSheet(QStringLiteral("QFrame#messageBar { background: %1; border-radius: 6px; }"
                                 "QLabel#messageText { color: white; font-size: 14px; }"
                                 "QPushButton#messageAction { color: #FFB59E; background: "
                                 "transparent; border: 1px solid #FFB59E; border-radius: 4px; "
                                 "padding: 6px 12px; font-size: 14px; font-weight: 600; }"
                                 "QPushButton#messageAction:focus { background: "
                                 "rgba(255,255,255,40); }")
                      .arg(QLatin1String(fill)));
    _text->setText(text);
    setAccessibleName(text);
    _sticky = action.has_value();
    _action = action ? action->run : std::function<void()>();
    _actionButton->setVisible(_sticky);
    if (action) {
        _actionButton->setText(action->label);
        _actionButton->setAccessibleName(action->label);
    }
    show();
    reposition();
    raise();
    if (_sticky) {
        _hideTimer.stop();
    } else {
        _hideTimer.start(kind == Kind::Info ? kInfoMs : kErrorMs);
    }
    QAccessibleEvent event(this,
                           kind == Kind::Info ? QAccessible::NameChanged : QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void MessageBar::dismissSticky() {
    if (!_sticky) return;
    _sticky = false;
    _action = {};
    hide();
}

void MessageBar::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (!_sticky) {
        _hideTimer.stop();
        hide();
    }
}

void MessageBar::reposition() {
    QWidget* host = parentWidget();
    if (!host) return;
    int width = qMax(qMin(kMaxWidth, host->width() - 32), 100);
    setFixedWidth(width);
    int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                               : layout()->totalSizeHint().height();
    setFixedHeight(qMax(height, kMinHeight));
    move((host->width() - this->width()) / 2, host->height() - this->height() - kBottomGap);
}

}  // namespace qr
