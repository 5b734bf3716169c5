#pragma once

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>
#include <optional>

#include "test_support.h"
#include "widgets/file_dialogs.h"
#include "widgets/navigator.h"
#include "widgets/print_dialog.h"

namespace qr::testing {

/// File dialogs that answer with what the test queued, in order; an empty queue answers as a
/// cancelled dialog does. Each records the folder it was opened in.
class FakeFileDialogs : public platform::FileDialogs {
public:
    QStringList openCsvFiles(QWidget*, const QString& startFolder) override;
    QString chooseFolder(QWidget*, const QString& title, const QString& startFolder) override;
    std::optional<platform::PickedFile> openImage(QWidget*, const QStringList& formats,
                                                  const QString& startFolder) override;
    QString savePdfFile(QWidget*, const QString& title, const QString& suggestedPath) override;

    std::deque<QStringList> csvAnswers;
    std::deque<QString> folderAnswers;
    /// Each image answer either gives a file (or cancels) or throws.
    std::deque<std::function<std::optional<platform::PickedFile>()>> imageAnswers;
    std::deque<QString> saveAnswers;
    int csvCalls = 0;
    /// The title of every folder dialog opened, in order.
    QStringList folderTitles;
    /// The folder each kind of dialog was opened in, in order.
    QStringList csvStarts, folderStarts, imageStarts;
    /// The path each save dialog offered.
    QStringList saveSuggestions;
    /// The formats the last image dialog offered.
    QStringList imageFormats;
};

/// A print dialog that answers with what the test queued: each answer sets the printer up and
/// says whether to print. An empty queue answers as a cancelled dialog does.
class FakePrintDialog : public platform::PrintDialog {
public:
    bool choose(QWidget*, QPrinter& printer, int pageCount, int currentPage) override;

    std::deque<std::function<bool(QPrinter&)>> answers;
    /// The page count and current page each dialog was opened with.
    QList<std::pair<int, int>> opened;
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
    /// The object of the window's accessibility tree named `name` and shown, as a screen reader
    /// or a test robot finds it (depth first); fails the test when there is none.
    QAccessibleInterface* accessible(const QString& name) const;
    /// Presses the control named `name` through the accessibility interface, as assistive
    /// tools do, and lets the press happen.
    void pressAccessible(const QString& name) const;
    /// Sets the text of the field named `name` through the accessibility interface.
    void setTextAccessible(const QString& name, const QString& text) const;
    /// Answers the next question asked in a window of its own (see askToConfirm) with the
    /// button named `answer`; `asked` gets the question's title.
    static void answerNextQuestion(const QString& answer, QString* asked);
    /// Writes `bytes` to a file in the temporary folder and returns its path.
    QString file(const QString& name, const QByteArray& bytes) const;

    std::shared_ptr<FakeFileDialogs> _dialogs;
    std::shared_ptr<FakePrintDialog> _printDialog;
    /// The folders "Open folder" asked the desktop to show.
    QStringList _openedFolders;
    /// The files handed to the desktop's PDF viewer, and whether it has one.
    QStringList _openedDocuments;
    bool _systemHasPdfViewer = true;
    std::unique_ptr<Navigator> _navigator;
};

}  // namespace qr::testing
