#include "widgets/window_setup.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/errors.h"
#include "platform/key_value_store.h"

namespace qr {

namespace {

// How much of a remembered window must lie on a screen for it to open there (a screen that
// has since gone, or a changed arrangement, would otherwise hide the window).
constexpr int kMinVisibleWidth = 200;
constexpr int kMinVisibleHeight = 100;

// Stores the window's placement each time it is closed.
class PlacementKeeper : public QObject {
public:
    PlacementKeeper(QWidget* window, std::shared_ptr<platform::KeyValueStore> store)
        : QObject(window), _window(window), _store(std::move(store)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _window && event->type() == QEvent::Close) save();
        return false;
    }

private:
    void save() {
        platform::WindowPlacement placement;
        const bool maximised = _window->isMaximized();
        placement.geometry =
            maximised || _window->isFullScreen() ? _window->normalGeometry() : _window->geometry();
        placement.maximised = maximised;
        if (!placement.geometry.isValid()) return;
        try {
            platform::saveWindowPlacement(*_store, placement);
        } catch (const Error& error) {
            // Closing goes on: the window then opens as on first use next time.
            qWarning().noquote() << "The window's size and place could not be kept:"
                                 << error.message();
        }
    }

    QWidget* _window;
    std::shared_ptr<platform::KeyValueStore> _store;
};

}  // namespace

QSize firstWindowSize(const QRect& available, const QMargins& frame) {
    // At most nine tenths of the free area, frame included, so that the whole window and its
    // title bar are in view with room around them at any scale factor.
    const QSize outer(available.width() * 9 / 10, available.height() * 9 / 10);
    const QSize room(outer.width() - frame.left() - frame.right(),
                     outer.height() - frame.top() - frame.bottom());
    return kWindowSize.boundedTo(room);
}

platform::WindowPlacement startingPlacement(
    const QRect& available, const QMargins& frame,
    const std::optional<platform::WindowPlacement>& remembered) {
    const QRect usable = available.marginsRemoved(frame);
    platform::WindowPlacement placement;
    const QRect visible = remembered ? usable.intersected(remembered->geometry) : QRect();
    if (remembered && visible.width() >= qMin(kMinVisibleWidth, usable.width()) &&
        visible.height() >= qMin(kMinVisibleHeight, usable.height())) {
        QRect g(remembered->geometry.topLeft(),
                remembered->geometry.size().boundedTo(usable.size()));
        // Moved inside the free area, the title bar first: it must stay reachable.
        if (g.right() > usable.right()) g.moveRight(usable.right());
        if (g.bottom() > usable.bottom()) g.moveBottom(usable.bottom());
        if (g.left() < usable.left()) g.moveLeft(usable.left());
        if (g.top() < usable.top()) g.moveTop(usable.top());
        placement.geometry = g;
        placement.maximised = remembered->maximised;
        return placement;
    }
    QRect g(QPoint(), firstWindowSize(available, frame));
    g.moveCenter(usable.center());
    placement.geometry = g;
    return placement;
}

void setUpWindow(QWidget* window, std::shared_ptr<platform::KeyValueStore> store) {
    Qt::WindowStates states = window->windowState();
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) {
        window->setWindowState(Qt::WindowNoState);
    }
    std::optional<platform::WindowPlacement> remembered = platform::loadWindowPlacement(*store);
    QScreen* screen =
        remembered ? QGuiApplication::screenAt(remembered->geometry.center()) : nullptr;
    if (!screen) screen = window->screen();
    if (screen) {
        // The frame is known once the window has been shown; before that it counts as none.
        const QRect inner = window->geometry();
        const QRect outer = window->frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
        const QRect available = screen->availableGeometry();
        platform::WindowPlacement placement = startingPlacement(available, frame, remembered);
        window->setMinimumSize(
            kMinimumWindowSize.boundedTo(available.marginsRemoved(frame).size()));
        window->setGeometry(placement.geometry);
        if (placement.maximised) window->setWindowState(Qt::WindowMaximized);
    }
    new PlacementKeeper(window, std::move(store));
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace qr
