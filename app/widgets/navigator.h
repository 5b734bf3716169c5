#pragma once

#include <QStackedWidget>
#include <QVariant>
#include <functional>

#include "widgets/message_bar.h"
#include "widgets/route_table.h"

namespace qr {

/// The stack of screens inside the window. Opening a screen pushes it on top; going back pops
/// it and shows the screen beneath as it was left. Screens reach it through `of(this)`.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    /// A stack whose bottom screen is `home` (kept for the whole run) and whose named routes
    /// are built by `routes`.
    Navigator(QWidget* home, RouteTable routes, QWidget* parent = nullptr);

    /// The navigator holding `widget`, or null when it is on none.
    static Navigator* of(const QWidget* widget);

    /// Shows `page` on top of the current screen; the navigator takes ownership.
    void push(QWidget* page);
    /// Builds the screen of route `name` from `argument` (the fallback screen when the
    /// argument does not fit) and pushes it. "/" goes home. Returns the pushed screen, or
    /// null for an unknown name, which pushes nothing.
    QWidget* pushNamed(const QString& name, const QVariant& argument = QVariant());
    /// Closes the top screen and returns to the one beneath; the home screen stays.
    void pop();
    /// The user's way back (the back arrow, Escape, the mouse's back button): the top screen is
    /// asked first, when it has a leave check (see setLeaveCheck), and stays if it says no.
    void goBack();
    /// Closes every screen above the home screen.
    void goHome();

    /// The screen on top.
    QWidget* top() const { return currentWidget(); }
    /// The number of screens on the stack, home included.
    int depth() const { return count(); }

    /// Shows a short message at the bottom of the window. A message with an action stays
    /// until the user opens or closes a screen.
    void showMessage(const QString& text, MessageBar::Kind kind = MessageBar::Kind::Info,
                     std::optional<MessageAction> action = {});
    MessageBar* messageBar() const { return _messages; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showTop();

    RouteTable _routes;
    MessageBar* _messages;
};

/// Shows `text` at the bottom of the window holding `page`; for errors and confirmations.
void showMessage(const QWidget* page, const QString& text,
                 MessageBar::Kind kind = MessageBar::Kind::Info,
                 std::optional<MessageAction> action = {});

/// Makes the navigator ask `mayLeave` before the user leaves `page` by going back; the page
/// stays when it returns false. The check goes with the page.
void setLeaveCheck(QWidget* page, std::function<bool()> mayLeave);

/// Makes `field` the control that has the keyboard focus when its screen opens or is returned
/// to (by default the screen's first control).
void setFirstFocus(QWidget* field);

/// True while `page` is the screen the user sees: results of background work are applied
/// only then.
bool isShownScreen(const QWidget* page);

}  // namespace qr
