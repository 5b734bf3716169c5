#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "widgets/message_bar.h"
#include "widgets/route_table.h"

class QStackedWidget;
class QVBoxLayout;

namespace qr {

/// The stack of screens inside the window, with the message bar under it. Opening a screen
/// pushes it on top; going back pops it and shows the screen beneath as it was left. Screens
/// reach it through `of(this)`.
///
/// It also keeps the window's title (the application's name, and a screen's detail such as
/// the site of a job), presses the focused button on Enter as Space does, and asks the screens
/// before the window closes.
class Navigator : public QWidget {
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
    QWidget* top() const;
    /// The number of screens on the stack, home included.
    int depth() const;

    /// Shows a message under the screens (they make room for it, so it never covers a
    /// screen's buttons). See MessageBar for how long each kind stays.
    void showMessage(const QString& text, MessageBar::Kind kind = MessageBar::Kind::Info,
                     std::optional<MessageAction> action = {});
    /// Takes the message away if it still says `text` (what it said no longer holds).
    void withdrawMessage(const QString& text);
    MessageBar* messageBar() const { return _messages; }

    /// The window's title on the home screen; "title — detail" while a screen that gives a
    /// detail (setTitleDetail) is on the stack.
    void setApplicationTitle(const QString& title);
    /// Sets the window's title anew from the stack.
    void updateWindowTitle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTop();
    bool mayClose();

    RouteTable _routes;
    QStackedWidget* _stack;
    MessageBar* _messages;
    QVBoxLayout* _messageRoom;
    QString _title;
    QPointer<QWidget> _watchedWindow;
};

/// Shows `text` at the bottom of the window holding `page`; for errors and confirmations.
void showMessage(const QWidget* page, const QString& text,
                 MessageBar::Kind kind = MessageBar::Kind::Info,
                 std::optional<MessageAction> action = {});

/// Makes the navigator ask `mayLeave` before the user leaves `page` by going back; the page
/// stays when it returns false. The check goes with the page.
void setLeaveCheck(QWidget* page, std::function<bool()> mayLeave);

/// Makes the navigator ask `mayClose` before the window holding `page` closes (the user quits
/// or closes the window); the window stays open when it returns false. The check goes with
/// the page. The screens are asked from the top down; checks given to the navigator itself
/// come last, once every screen agreed (to write what must not be lost).
void setCloseCheck(QWidget* page, std::function<bool()> mayClose);

/// The detail the window's title shows while `page` is the topmost screen that gives one
/// (the site of a job); the empty text gives none.
void setTitleDetail(QWidget* page, const QString& detail);

/// Makes `field` the control that has the keyboard focus when its screen opens or is returned
/// to, while it is shown (by default, and while it is hidden, the screen's first control).
void setFirstFocus(QWidget* field);

/// True while `page` is the screen the user sees: results of background work are applied
/// only then.
bool isShownScreen(const QWidget* page);

}  // namespace qr
