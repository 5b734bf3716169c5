#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qr {

namespace {

const char* const kFirstFocusProperty = "qrFirstFocus";
const char* const kTitleDetailProperty = "qrTitleDetail";

// A page's question before it is left (going back) or before the window closes, kept as a
// child of the page so that it goes with it.
class PageCheck : public QObject {
public:
    enum class When { Leaving, Closing };
    PageCheck(QWidget* page, When when, std::function<bool()> check)
        : QObject(page), _when(when), _check(std::move(check)) {}
    When when() const { return _when; }
    bool agrees() const { return !_check || _check(); }

private:
    When _when;
    std::function<bool()> _check;
};

// Not Q_OBJECTs: found by their type among the page's own children. They are gathered
// first, as a check that asks the user adds a child (its question) while it runs.
bool pageAgrees(const QWidget* page, PageCheck::When when) {
    QList<const PageCheck*> checks;
    for (const QObject* child : page->children()) {
        const auto* check = dynamic_cast<const PageCheck*>(child);
        if (check && check->when() == when) checks.append(check);
    }
    for (const PageCheck* check : checks) {
        if (!check->agrees()) return false;
    }
    return true;
}

}  // namespace

Navigator::Navigator(QWidget* home, RouteTable routes, QWidget* parent)
    : QWidget(parent),
      _routes(std::move(routes)),
      _stack(new QStackedWidget(this)),
      _messages(new MessageBar(this)) {
    _stack->addWidget(home);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The message takes its own room under the screens: it never covers what is on them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_stack, 1);
    // With room around it while shown (see eventFilter); hidden, it takes no room at all.
    _messageRoom = new QVBoxLayout;
    _messageRoom->setContentsMargins(0, 0, 0, 0);
    _messageRoom->addWidget(_messages, 0, Qt::AlignHCenter);
    layout->addLayout(_messageRoom);
    _messages->installEventFilter(this);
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

QWidget* Navigator::top() const {
    return _stack->currentWidget();
}

int Navigator::depth() const {
    return _stack->count();
}

void Navigator::push(QWidget* page) {
    _messages->dismissSticky();
    _stack->addWidget(page);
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
    if (_stack->count() <= 1) return;
    _messages->dismissSticky();
    QWidget* page = _stack->widget(_stack->count() - 1);
    _stack->removeWidget(page);
    page->deleteLater();
    showTop();
}

void Navigator::goBack() {
    if (_stack->count() <= 1) return;
    if (!pageAgrees(top(), PageCheck::When::Leaving)) return;
    pop();
}

void Navigator::goHome() {
    while (_stack->count() > 1) pop();
}

void Navigator::showMessage(const QString& text, MessageBar::Kind kind,
                            std::optional<MessageAction> action) {
    _messages->showMessage(text, kind, std::move(action));
}

void Navigator::withdrawMessage(const QString& text) {
    _messages->withdraw(text);
}

void Navigator::setApplicationTitle(const QString& title) {
    _title = title;
    updateWindowTitle();
}

void Navigator::updateWindowTitle() {
    QString detail;
    for (int i = _stack->count() - 1; i >= 0 && detail.isEmpty(); --i) {
        detail = _stack->widget(i)->property(kTitleDetailProperty).toString();
    }
    const QString title = detail.isEmpty() ? _title : _title + QStringLiteral(" — ") + detail;
    if (!title.isEmpty() && window()->windowTitle() != title) window()->setWindowTitle(title);
}

void Navigator::showTop() {
    QWidget* page = _stack->widget(_stack->count() - 1);
    _stack->setCurrentWidget(page);
    updateWindowTitle();
    // Focus goes to the field the screen named, else to its first control, so the keyboard
    // starts at its top.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->property(kFirstFocusProperty).toBool() && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QWidget* first = page->nextInFocusChain();
    while (first && first != page && !(first->focusPolicy() & Qt::TabFocus)) {
        first = first->nextInFocusChain();
    }
    if (first && page->isAncestorOf(first)) first->setFocus(Qt::OtherFocusReason);
}

void Navigator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        goBack();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _messages->updateGeometry();  // its width, and so its height, follow the window's
}

void Navigator::keyPressEvent(QKeyEvent* event) {
    // Buttons take Space only; Enter reaches here unused. It presses the focused button too,
    // as keyboard users expect of every button, not only of a dialog's.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && button && isAncestorOf(button) &&
        button->isEnabled() && button->isVisible()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is known once shown: its close is asked about from here.
    if (_watchedWindow != window()) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
        updateWindowTitle();
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _messages && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        _messageRoom->setContentsMargins(event->type() == QEvent::Show ? QMargins(16, 6, 16, 12)
                                                                       : QMargins());
    }
    if (watched == _watchedWindow && event->type() == QEvent::Close) {
        if (!mayClose()) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool Navigator::mayClose() {
    for (int i = _stack->count() - 1; i >= 0; --i) {
        QWidget* page = _stack->widget(i);
        if (!pageAgrees(page, PageCheck::When::Closing)) return false;
    }
    return pageAgrees(this, PageCheck::When::Closing);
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
    new PageCheck(page, PageCheck::When::Leaving, std::move(mayLeave));
}

void setCloseCheck(QWidget* page, std::function<bool()> mayClose) {
    new PageCheck(page, PageCheck::When::Closing, std::move(mayClose));
}

void setTitleDetail(QWidget* page, const QString& detail) {
    page->setProperty(kTitleDetailProperty, detail.trimmed());
    if (Navigator* navigator = Navigator::of(page)) navigator->updateWindowTitle();
}

void setFirstFocus(QWidget* field) {
    field->setProperty(kFirstFocusProperty, true);
}

bool isShownScreen(const QWidget* page) {
    Navigator* navigator = Navigator::of(page);
    return navigator && navigator->top() == page && page->isVisible();
}

}  // namespace qr
