#include "screen_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "pages/location_saver.h"
#include "pages/main.h"
#include "widgets/document_opener.h"
#include "widgets/folder_opener.h"

namespace qr::testing {

// The call is recorded before the queue is looked at, so cancelled dialogs count too. With one
// answer queued and two calls, the second gets an empty list and csvCalls is 2.
QStringList FakeFileDialogs::openCsvFiles(QWidget*, const QString& startFolder) {
    ++csvCalls;
    csvStarts.append(startFolder);
    if (csvAnswers.empty()) return {};
    QStringList answer = csvAnswers.front();
    csvAnswers.pop_front();
    return answer;
}

// Title and start folder are appended together, so the same index in both lists belongs to the
// same dialog.
QString FakeFileDialogs::chooseFolder(QWidget*, const QString& title, const QString& startFolder) {
    folderTitles.append(title);
    folderStarts.append(startFolder);
    if (folderAnswers.empty()) return {};
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

std::optional<platform::PickedFile> FakeFileDialogs::openImage(QWidget*, const QStringList& formats,
                                                               const QString& startFolder) {
    imageFormats = formats;
    imageStarts.append(startFolder);
    if (imageAnswers.empty()) return std::nullopt;
    // Copied and removed before it runs: an answer that throws is used up all the same, and the
    // next dialog gets the next answer.
    auto answer = imageAnswers.front();
    imageAnswers.pop_front();
    return answer();
}

QString FakeFileDialogs::savePdfFile(QWidget*, const QString&, const QString& suggestedPath) {
    saveSuggestions.append(suggestedPath);
    if (saveAnswers.empty()) return {};
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

bool FakePrintDialog::choose(QWidget*, QPrinter& printer, int pageCount, int currentPage) {
    opened.append({pageCount, currentPage});
    if (answers.empty()) return false;
    auto answer = answers.front();
    answers.pop_front();
    // The answer works on the caller's own printer, so settings it makes are there when this
    // returns; its result says whether to print.
    return answer(printer);
}

// A failed assertion here skips the test body, but GoogleTest still runs TearDown, which therefore
// has to cope with a navigator that was never built.
void ScreenTest::SetUp() {
    IsolatedTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(docs()));
    _dialogs = std::make_shared<FakeFileDialogs>();
    platform::FileDialogs::setShared(_dialogs);
    _printDialog = std::make_shared<FakePrintDialog>();
    platform::PrintDialog::setShared(_printDialog);
    platform::setFolderOpener([this](const QString& folder) {
        _openedFolders.append(folder);
        return true;
    });
    // The flag is read at each call, so a test can clear it after SetUp. The path is recorded even
    // when the answer is that no viewer exists.
    platform::setDocumentOpener([this](const QString& path) {
        _openedDocuments.append(path);
        return _systemHasPdfViewer;
    });
    _navigator.reset(buildScreens());
    _navigator->resize(900, 700);
    _navigator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(_navigator.get()));
}

void ScreenTest::TearDown() {
    // The window goes first, while the fakes and openers are still in place for anything its pages
    // do on closing.
    _navigator.reset();
    // Pages popped during the test are deleted later; let that happen inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Location edits the closed editors left to write are written into this test's folder,
    // not into the next test's.
    LocationSaver::finishAll();
    // Deletions requested while finishAll ran came too late for the first pass and are carried out
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::FileDialogs::setShared(nullptr);
    platform::PrintDialog::setShared(nullptr);
    // Both openers captured this fixture's pointer; left installed, they would append to lists
    // that no longer exist once the fixture is destroyed.
    platform::setFolderOpener({});
    platform::setDocumentOpener({});
    IsolatedTest::TearDown();
}

// Hidden widgets are skipped, so a name may be repeated among them. A wrong count fails the test
// without stopping it: the result is then null for no match, or the first of several, and callers
// must allow for null.
QWidget* ScreenTest::named(const QString& name) const {
    QList<QWidget*> found;
    for (QWidget* w : _navigator->top()->findChildren<QWidget*>()) {
        if (w->accessibleName() == name && w->isVisible()) found.append(w);
    }
    EXPECT_EQ(found.size(), 1) << "controls named " << name.toStdString();
    return found.value(0);
}

QPushButton* ScreenTest::button(const QString& name) const {
    auto* b = qobject_cast<QPushButton*>(named(name));
    EXPECT_NE(b, nullptr) << name.toStdString() << " is not a button";
    return b;
}

QLineEdit* ScreenTest::field(const QString& name) const {
    auto* e = qobject_cast<QLineEdit*>(named(name));
    EXPECT_NE(e, nullptr) << name.toStdString() << " is not a text field";
    return e;
}

// The assertion leaves only this function, so after a missing control the calling test carries on
// with its next line.
void ScreenTest::click(const QString& name) const {
    QWidget* w = named(name);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Running out of time gives false and doesn't fail the test by itself, so the caller has to assert
// the result.
bool ScreenTest::waitForTop(const QString& objectName, int ms) const {
    return QTest::qWaitFor([&] { return _navigator->top()->objectName() == objectName; }, ms);
}

QString ScreenTest::message() const {
    MessageBar* bar = _navigator->messageBar();
    return bar->isVisible() ? bar->text() : QString();
}

// The focus chain is a ring through the whole window. The walk starts at the page and ends on
// coming back to it, which is why the condition is tested last. Widgets outside the page are
// passed over, and the policy is tested as a bit: StrongFocus contains TabFocus and counts,
// ClickFocus doesn't. A control without an accessible name shows up as an empty entry.
QStringList ScreenTest::tabOrder() const {
    QWidget* page = _navigator->top();
    QStringList names;
    QWidget* w = page;
    do {
        w = w->nextInFocusChain();
        if (page->isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
            names.append(w->accessibleName());
        }
    } while (w != page);
    return names;
}

namespace {

// The first shown object under `root` named `name` that `fits` (depth first).
QAccessibleInterface* findShown(QAccessibleInterface* root, const QString& name,
                                const std::function<bool(QAccessibleInterface*)>& fits) {
    // An invisible object hides its whole subtree from the search.
    if (!root || root->state().invisible) return nullptr;
    // A match on the name alone doesn't end the search, so a label sharing a button's name is
    // passed over when something pressable is wanted.
    if (root->text(QAccessible::Name) == name && fits(root)) return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = findShown(root->child(i), name, fits)) return found;
    }
    return nullptr;
}

bool pressable(QAccessibleInterface* object) {
    return object->actionInterface() && object->actionInterface()->actionNames().contains(
                                            QAccessibleActionInterface::pressAction());
}

}  // namespace

// Accepts the first match and doesn't object to duplicates, unlike named(); it also reaches parts
// of the window outside the top page.
QAccessibleInterface* ScreenTest::accessible(const QString& name) const {
    QAccessibleInterface* found =
        findShown(QAccessible::queryAccessibleInterface(_navigator->window()), name,
                  [](QAccessibleInterface*) { return true; });
    EXPECT_NE(found, nullptr) << "nothing in the accessibility tree is named "
                              << name.toStdString();
    return found;
}

void ScreenTest::pressAccessible(const QString& name) const {
    QAccessibleInterface* control =
        findShown(QAccessible::queryAccessibleInterface(_navigator->window()), name, pressable);
    ASSERT_NE(control, nullptr) << "nothing named " << name.toStdString() << " can be pressed";
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A button pressed so shows the press for a moment before it acts.
    QTest::qWait(150);
}

void ScreenTest::setTextAccessible(const QString& name, const QString& text) const {
    QAccessibleInterface* field = findShown(
        QAccessible::queryAccessibleInterface(_navigator->window()), name,
        [](QAccessibleInterface* object) { return object->editableTextInterface() != nullptr; });
    ASSERT_NE(field, nullptr) << "nothing named " << name.toStdString() << " takes text";
    // Replacing from 0 to the full length drops the old text: for "abc" the range is 0 to 3.
    const int length = field->textInterface() ? field->textInterface()->characterCount() : 0;
    field->editableTextInterface()->replaceText(0, length, text);
}

// Call this before the action that asks. A modal question blocks its caller, so the zero timer
// fires inside the question's own event loop; if events run before the box is open, the assertion
// fails. `asked` must outlive the timer, and `answer` has to equal the button's full text,
// including any mnemonic ampersand.
void ScreenTest::answerNextQuestion(const QString& answer, QString* asked) {
    QTimer::singleShot(0, [answer, asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *asked = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == answer) b->click();
        }
    });
}

QString ScreenTest::file(const QString& name, const QByteArray& bytes) const {
    QString path = tempPath(name);
    writeFile(path, bytes);
    return path;
}

}  // namespace qr::testing
