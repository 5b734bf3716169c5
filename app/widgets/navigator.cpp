#include "widgets/navigator.h"

#include <QDebug>
#include <QMouseEvent>
#include <QShortcut>

namespace qr {

namespace {

const char* const kFirstFocusProperty = "qrFirstFocus";

// A page's leave check, kept as a child of the page so that it goes with it.
class LeaveCheck : public QObject {
public:
    LeaveCheck(QWidget* page, std::function<bool()> mayLeave)
        : QObject(page), _mayLeave(std::move(mayLeave)) {}
    bool mayLeave() const { return !_mayLeave || _mayLeave(); }

private:
    std::function<bool()> _mayLeave;
};

}  // namespace

Navigator::Navigator(QWidget* home, RouteTable routes, QWidget* parent)
    : QStackedWidget(parent), _routes(std::move(routes)), _messages(new MessageBar(this)) {
    addWidget(home);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Keyboard and mouse "back" work on every screen, including those without a back arrow.
    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, &Navigator::goBack);
    // Ctrl+Q closes the window, as closing it from the title bar does (which saves its place).
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, [this] { window()->close(); });
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    }
    return nullptr;
}

void Navigator::push(QWidget* page) {
    _messages->dismissSticky();
    addWidget(page);
    showTop();
}

QWidget* Navigator::pushNamed(const QString& name, const QVariant& argument) {
    if (name == QLatin1String("/")) {
        goHome();
        return top();
    }
    QWidget* page = _routes.build(name, argument);
    if (!page) {
        qWarning() << "No screen is named" << name;
        return nullptr;
    }
    push(page);
    return page;
}

void Navigator::pop() {
    if (count() <= 1) return;
    _messages->dismissSticky();
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
    showTop();
}

void Navigator::goBack() {
    if (count() <= 1) return;
    // Not a Q_OBJECT: found by its type among the page's own children.
    for (const QObject* child : widget(count() - 1)->children()) {
        const auto* check = dynamic_cast<const LeaveCheck*>(child);
        if (check && !check->mayLeave()) return;
    }
    pop();
}

void Navigator::goHome() {
    while (count() > 1) pop();
}

void Navigator::showMessage(const QString& text, MessageBar::Kind kind,
                            std::optional<MessageAction> action) {
    _messages->showMessage(text, kind, std::move(action));
}

void Navigator::showTop() {
    QWidget* page = widget(count() - 1);
    setCurrentWidget(page);
    // Focus goes to the field the screen named, else to its first control, so the keyboard
    // starts at its top.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->property(kFirstFocusProperty).toBool() && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            _messages->raise();
            return;
        }
    }
    QWidget* first = page->nextInFocusChain();
    while (first && first != page && !(first->focusPolicy() & Qt::TabFocus)) {
        first = first->nextInFocusChain();
    }
    if (first && page->isAncestorOf(first)) first->setFocus(Qt::OtherFocusReason);
    _messages->raise();
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    _messages->reposition();
}

void Navigator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        goBack();
        return;
    }
    QStackedWidget::mousePressEvent(event);
}

void showMessage(const QWidget* page, const QString& text, MessageBar::Kind kind,
                 std::optional<MessageAction> action) {
    if (Navigator* navigator = Navigator::of(page)) {
        navigator->showMessage(text, kind, std::move(action));
    } else {
        qWarning().noquote() << text;
    }
}

void setLeaveCheck(QWidget* page, std::function<bool()> mayLeave) {
    new LeaveCheck(page, std::move(mayLeave));
}

void setFirstFocus(QWidget* field) {
    field->setProperty(kFirstFocusProperty, true);
}

bool isShownScreen(const QWidget* page) {
    Navigator* navigator = Navigator::of(page);
    return navigator && navigator->top() == page && page->isVisible();
}

}  // namespace qr
