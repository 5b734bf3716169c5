#include "widgets/main_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qr {

namespace {

// A line edit lets Enter go on to its parents after announcing it (a dialog presses its
// default button then); the page catches it on the way up.
class MainButtonOnEnter : public QObject {
public:
    MainButtonOnEnter(QWidget* page, QPushButton* button) : QObject(page), _button(button) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~(Qt::KeypadModifier)) return false;
        auto* page = static_cast<QWidget*>(watched);
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!field || !page->isAncestorOf(field) || !_button || !_button->isVisible() ||
            !_button->isEnabled()) {
            return false;
        }
        _button->click();
        return true;
    }

private:
    QPointer<QPushButton> _button;
};

}  // namespace

void setMainButton(QWidget* page, QPushButton* button) {
    new MainButtonOnEnter(page, button);
}

}  // namespace qr
