#include "widgets/window_setup.h"

#include <QScreen>
#include <QWidget>

namespace qr {

void setUpWindow(QWidget* window) {
    Qt::WindowStates states = window->windowState();
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) {
        window->setWindowState(Qt::WindowNoState);
    }
    window->resize(kWindowWidth, kWindowHeight);
    if (QScreen* screen = window->screen()) {
        // move() places the frame, so centre the frame, title bar included.
        QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
        QRect target(QPoint(), QSize(kWindowWidth, kWindowHeight) + frameExtra);
        target.moveCenter(screen->availableGeometry().center());
        window->move(target.topLeft());
    }
    window->setMinimumSize(kWindowWidth, kWindowHeight);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace qr
