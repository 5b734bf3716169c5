// The desktop host: owns the top-level window and the event loop, and hosts the application
// module's root inside the window. Everything drawn inside the window belongs to the module.
#include "pages/main.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSettings>

namespace {

// A program started from a console prints there, as a console program would.
void attachParentConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

// Windows draws title bars light unless asked: follow the user's app theme setting.
void applyTitleBarTheme(QWidget* window) {
    QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                       "Personalize"),
        QSettings::NativeFormat);
    QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (!light.isValid()) return;
    BOOL dark = light.toInt() == 0;
    constexpr DWORD kImmersiveDarkMode = 20;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkMode, &dark,
                          sizeof(dark));
}

// The title bar follows the setting while the program runs: Windows tells every window when
// the user switches between light and dark.
class ThemeFollower : public QAbstractNativeEventFilter {
public:
    explicit ThemeFollower(QWidget* window) : _window(window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG" || !_window) return false;
        const MSG* msg = static_cast<const MSG*>(message);
        const bool themeChanged =
            msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ||
            (msg->message == WM_SETTINGCHANGE && msg->lParam &&
             QString::fromWCharArray(reinterpret_cast<const wchar_t*>(msg->lParam)) ==
                 QLatin1String("ImmersiveColorSet"));
        if (themeChanged && msg->hwnd == reinterpret_cast<HWND>(_window->winId()))
            applyTitleBarTheme(_window);
        return false;
    }

private:
    QPointer<QWidget> _window;
};

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    attachParentConsole();
#endif
    QApplication application(argc, argv);
    // The icon of the window and the task bar (Windows takes the program's own, resource 101,
    // for the file and the shortcut).
    application.setWindowIcon(QIcon(QStringLiteral(":/assets/images/quorvane_logo.png")));

    QWidget window;
    window.setWindowTitle(qr::applicationTitle());
    // The module brings the window to its own size once shown; until then it stays within
    // the screen's free area, which with large text scaling can be smaller than this.
    QRect first(10, 10, 1280, 720);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        first = first.intersected(screen->availableGeometry());
    }
    window.setGeometry(first);
    std::unique_ptr<QWidget> root = qr::main();
    if (!root) {
        std::fputs("Failed to create view controller.\n", stderr);
        return 1;
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root.release());
#ifdef Q_OS_WIN
    applyTitleBarTheme(&window);
    ThemeFollower themeFollower(&window);
    application.installNativeEventFilter(&themeFollower);
#endif
    // Lay the first frame out before showing, so the window never appears empty.
    window.ensurePolished();
    layout->activate();
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    const int code = application.exec();
#ifdef Q_OS_WIN
    // Everything is written by now (settings as they change, files whole). The process ends
    // here, before the threads of background work are ended: with MinGW a thread's end runs a
    // thread-local clean-up in Qt that crashes (seen under Wine), which would show a crash
    // report each time the window closes.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    return code;
}
