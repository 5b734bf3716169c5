#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>
#include <optional>

#include "widgets/file_dialogs.h"
#include "widgets/navigator.h"
#include "test_support.h"

namespace qr::testing {

/// File dialogs that answer with what the test queued, in order; an empty queue answers as a
/// cancelled dialog does.
class FakeFileDialogs : public platform::FileDialogs {
public:
    QStringList openCsvFiles(QWidget*) override;
    QString chooseFolder(QWidget*, const QString&) override;
    std::optional<QByteArray> openImageBytes(QWidget*) override;

    std::deque<QStringList> csvAnswers;
    std::deque<QString> folderAnswers;
    /// Each image answer either gives bytes (or cancels) or throws.
    std::deque<std::function<std::optional<QByteArray>()>> imageAnswers;
    int csvCalls = 0;
    /// The title of every folder dialog opened, in order.
    QStringList folderTitles;
};

/// A screen test: its own documents folder and settings file, fake dialogs, and the whole
/// application (home screen and routes) in a 900 × 700 window.
class ScreenTest : public IsolatedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Navigator* navigator() const { return _navigator.get(); }
    template <typename T>
    T* topAs() const {
        return qobject_cast<T*>(_navigator->top());
    }
    /// The visible control of the top screen whose accessible name is `name`; fails the test
    /// when there is none or more than one.
    QWidget* named(const QString& name) const;
    QPushButton* button(const QString& name) const;
    QLineEdit* field(const QString& name) const;
    /// Clicks the button named `name` on the top screen with the mouse.
    void click(const QString& name) const;
    /// Waits (events running) until the top screen's class name is `objectName`.
    bool waitForTop(const QString& objectName, int ms = 5000) const;
    /// The message at the bottom of the window, or the empty text when none is shown.
    QString message() const;
    /// The accessible names of the top screen's keyboard-reachable controls, in tab order.
    QStringList tabOrder() const;
    /// Writes `bytes` to a file in the temporary folder and returns its path.
    QString file(const QString& name, const QByteArray& bytes) const;

    std::shared_ptr<FakeFileDialogs> _dialogs;
    std::unique_ptr<Navigator> _navigator;
};

}  // namespace qr::testing
