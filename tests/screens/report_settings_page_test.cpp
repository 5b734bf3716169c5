/*
 * Exercises the settings screen: three texts kept in the store and a logo kept as a file in the
 * documents folder. A test puts values in both places, opens the screen from the home screen,
 * types or picks a logo, then leaves by Save, by Back or by closing the window. A picked logo is
 * checked in the background, and until Save it exists in the page alone. The dialog's answers are
 * functions queued in `_dialogs->imageAnswers`, so they can hand over a file, cancel or throw.
 * Results are read from the store, the logo file, the message bar and the navigator.
 */
#include "pages/report_settings_page.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "reports/layout/image_block.h"
#include "screen_test.h"

namespace qr {
namespace {

// Adds ways to open the screen, pick a logo and read what was stored. open() clicks a button of
// the home screen, so the home screen has to be on top when it is called.
class ReportSettingsPageTest : public testing::ScreenTest {
protected:
    // Opens the screen from the home screen and waits until the stored values are shown.
    ReportSettingsPage* open() {
        click(QStringLiteral("Report Settings"));
        auto* page = topAs<ReportSettingsPage>();
        EXPECT_NE(page, nullptr);
        // Runs the event loop briefly, so that the stored values can arrive in the fields.
        QTest::qWait(20);
        return page;
    }
    QString logoPath() const { return docs() + QStringLiteral("/quorvane_logo.png"); }
    // Tells a key that was never written from one holding an empty text: after a first Save the
    // phone number is "", after Discard it is "<absent>".
    QString stored(const char* key) const {
        return _store->get(QString::fromLatin1(key)).value_or(QStringLiteral("<absent>"));
    }
    // A dialog answer: the file at `name` in the temporary folder, holding `bytes`.
    std::function<std::optional<platform::PickedFile>()> answer(const QString& name,
                                                                const QByteArray& bytes) {
        // Path and bytes are captured by value because the function runs later, when the dialog is
        // asked for. Nothing is written at the path; the bytes travel in the answer itself.
        return [path = tempPath(name), bytes] {
            return std::optional<platform::PickedFile>(platform::PickedFile{path, bytes});
        };
    }
    // Clicks the logo box (named `name`) and waits until the chosen file has been checked.
    void pickLogo(ReportSettingsPage* page, const QString& name) {
        click(name);
        // A cancelled dialog starts no check, in which case the wait ends at once.
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isCheckingLogo(); }, 10000));
    }
    // The same format gives the same bytes at every call, so a test can call this again for the
    // expected value. The result is empty if Qt cannot write the format.
    static QByteArray image(const char* format) {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    }
};

TEST_F(ReportSettingsPageTest, FirstUseStoresThreeEmptyTextsAndNoLogo) {
    ReportSettingsPage* page = open();
    for (const char* name : {"Company Name", "Email Address", "Phone Number"}) {
        EXPECT_EQ(field(QString::fromLatin1(name))->text(), QString()) << name;
    }
    EXPECT_FALSE(page->logoBytes().has_value());
    EXPECT_NE(named(QStringLiteral("Tap to upload logo")), nullptr);
    click(QStringLiteral("Save"));
    // Save writes all three keys even when their fields are empty, so these are stored empty texts
    // and not "<absent>".
    EXPECT_EQ(stored("companyName"), QString());
    EXPECT_EQ(stored("emailAddress"), QString());
    EXPECT_EQ(stored("phoneNumber"), QString());
    EXPECT_FALSE(QFile::exists(logoPath()));
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
    EXPECT_EQ(message(), QStringLiteral("Settings saved"));
}

TEST_F(ReportSettingsPageTest, LoadsEditsAndSavesTrimmedTextsAndTheSameLogoBytes) {
    _store->set(QStringLiteral("companyName"), QStringLiteral("Old Co"));
    // The phone number is left out on purpose: a missing key has to show as an empty field.
    _store->set(QStringLiteral("emailAddress"), QStringLiteral("a@old.example"));
    QByteArray logo = image("PNG");
    testing::writeFile(logoPath(), logo);
    ReportSettingsPage* page = open();
    EXPECT_EQ(field(QStringLiteral("Company Name"))->text(), QStringLiteral("Old Co"));
    EXPECT_EQ(field(QStringLiteral("Email Address"))->text(), QStringLiteral("a@old.example"));
    EXPECT_EQ(field(QStringLiteral("Phone Number"))->text(), QString());
    EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(logo));
    EXPECT_NE(named(QStringLiteral("Company logo, click to change")), nullptr);

    QLineEdit* company = field(QStringLiteral("Company Name"));
    company->clear();
    QTest::keyClicks(company, QStringLiteral("  Spark Testing Ltd \t"));
    QTest::keyClicks(field(QStringLiteral("Phone Number")), QStringLiteral(" 01234 567890 "));
    // The file changes while the screen is open. Save must write the bytes read when the screen
    // opened, so the original logo is back afterwards.
    testing::writeFile(logoPath(), "changed behind our back");
    click(QStringLiteral("Save"));
    EXPECT_EQ(stored("companyName"), QStringLiteral("Spark Testing Ltd"));
    EXPECT_EQ(stored("emailAddress"), QStringLiteral("a@old.example"));
    EXPECT_EQ(stored("phoneNumber"), QStringLiteral("01234 567890"));
    EXPECT_EQ(testing::readFile(logoPath()), logo);
    EXPECT_EQ(message(), QStringLiteral("Settings saved"));
}

TEST_F(ReportSettingsPageTest, APickedJpegIsStoredUnchangedUnderTheLogoName) {
    QByteArray jpeg = image("JPG");
    // Makes sure that a JPEG was really made, since image() gives no bytes where Qt has no writer
    // for it.
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    // The answers are used up in order: the first pick gets no file, as if cancelled, and the
    // second gets the JPEG.
    _dialogs->imageAnswers = {[] { return std::optional<platform::PickedFile>(); },
                              answer(QStringLiteral("logo.jpg"), jpeg)};
    ReportSettingsPage* page = open();
    pickLogo(page, QStringLiteral("Tap to upload logo"));  // cancelled
    EXPECT_FALSE(page->logoBytes().has_value());
    pickLogo(page, QStringLiteral("Tap to upload logo"));
    EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(jpeg));
    EXPECT_FALSE(QFile::exists(logoPath())) << "nothing is stored before Save";
    click(QStringLiteral("Save"));
    // The bytes are not converted, so a file whose name ends in .png can hold a JPEG; the ending
    // does not tell the format.
    EXPECT_EQ(testing::readFile(logoPath()), jpeg);
}

TEST_F(ReportSettingsPageTest, BackDropsEditsAndPicks) {
    _store->set(QStringLiteral("companyName"), QStringLiteral("Kept"));
    QByteArray logo = image("PNG");
    testing::writeFile(logoPath(), logo);
    _dialogs->imageAnswers = {answer(QStringLiteral("other.bmp"), image("BMP"))};
    ReportSettingsPage* page = open();
    // Typed after the text already there, which makes "Kept and more".
    QTest::keyClicks(field(QStringLiteral("Company Name")), QStringLiteral(" and more"));
    pickLogo(page, QStringLiteral("Company logo, click to change"));
    // The page shows the picked logo already, while the file on disk is still the old one, as the
    // end of the test confirms.
    EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(image("BMP")));
    // Unsaved changes are not dropped without asking: first the user keeps editing.
    QString asked;
    answerNextQuestion(QStringLiteral("Keep editing"), &asked);
    click(QStringLiteral("Back"));
    EXPECT_EQ(asked, QStringLiteral("Discard changes?"));
    ASSERT_EQ(navigator()->top(), page);
    EXPECT_EQ(field(QStringLiteral("Company Name"))->text(), QStringLiteral("Kept and more"));
    asked.clear();
    answerNextQuestion(QStringLiteral("Discard"), &asked);
    click(QStringLiteral("Back"));
    EXPECT_EQ(asked, QStringLiteral("Discard changes?"));
    EXPECT_NE(navigator()->top(), page);
    EXPECT_EQ(stored("companyName"), QStringLiteral("Kept"));
    EXPECT_EQ(testing::readFile(logoPath()), logo);
    // Opening the screen anew reads the store and the file again, so an edit that had slipped into
    // either would show here.
    ReportSettingsPage* again = open();
    EXPECT_EQ(field(QStringLiteral("Company Name"))->text(), QStringLiteral("Kept"));
    EXPECT_EQ(again->logoBytes(), std::optional<QByteArray>(logo));
    // Nothing changed: nothing to ask.
    EXPECT_FALSE(again->hasUnsavedChanges());
    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->depth(), 1);
}

// Save pressed while the logo just picked is still being checked: Save says it is busy, then
// stores that logo with the texts; a logo the check refuses is reported and nothing is stored.
TEST_F(ReportSettingsPageTest, SaveRightAfterPickingALogoWaitsForItsCheck) {
    // The local name hides the fixture's stored(), which is why that is called through `this`
    // further down.
    const QByteArray stored = image("PNG");
    struct Case {
        const char* name;
        QByteArray picked;
        bool printable;
    };
    const Case cases[] = {
        {"a logo that prints", image("BMP"), true},
        {"a file that is not an image", "just some text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _store->set(QStringLiteral("companyName"), QStringLiteral("Old Co"));
        // Both the text and the logo file are set again for each case, because the first case
        // saves over them.
        testing::writeFile(logoPath(), stored);
        _dialogs->imageAnswers = {answer(QStringLiteral("picked.bmp"), c.picked)};
        ReportSettingsPage* page = open();
        ASSERT_NE(page, nullptr);
        // With the old text selected, typing replaces it instead of adding to it.
        field(QStringLiteral("Company Name"))->selectAll();
        QTest::keyClicks(field(QStringLiteral("Company Name")), QStringLiteral("New Co"));
        QWidget* save = named(QStringLiteral("Save"));
        ASSERT_NE(save, nullptr);
        click(QStringLiteral("Company logo, click to change"));
        // An assertion on the test itself: had the check ended already, Save would have nothing to
        // wait for and the rest would prove nothing.
        ASSERT_TRUE(page->isCheckingLogo());
        click(QStringLiteral("Save"));
        ASSERT_EQ(navigator()->top(), page) << "the screen closed before the logo was checked";
        EXPECT_TRUE(save->property("busy").toBool());
        // A second press during the wait must neither close the screen nor upset the save that is
        // already waiting.
        click(QStringLiteral("Save"));  // pressed again while it waits
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isSaveWaiting(); }, 10000));
        if (c.printable) {
            EXPECT_EQ(navigator()->depth(), 1);
            EXPECT_EQ(message(), QStringLiteral("Settings saved"));
            EXPECT_EQ(testing::readFile(logoPath()), c.picked);
            EXPECT_EQ(this->stored("companyName"), QStringLiteral("New Co"));
        } else {
            ASSERT_EQ(navigator()->top(), page);
            EXPECT_TRUE(message().startsWith(QStringLiteral("This logo cannot be printed. ") +
                                             tempPath(QStringLiteral("picked.bmp"))))
                << message().toStdString();
            EXPECT_FALSE(save->property("busy").toBool());
            // A refused logo stops the whole save: the name typed, "New Co", is not stored either,
            // and the page goes back to showing the logo it had.
            EXPECT_EQ(testing::readFile(logoPath()), stored);
            EXPECT_EQ(this->stored("companyName"), QStringLiteral("Old Co"));
            EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(stored));
            // The user goes without saving.
            QString asked;
            // "New Co" is still in the field and unsaved, so leaving brings up the question.
            answerNextQuestion(QStringLiteral("Discard"), &asked);
            click(QStringLiteral("Back"));
            ASSERT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
        }
    }
}

// A logo picked and still being checked is an unsaved change, whichever way the screen is left.
TEST_F(ReportSettingsPageTest, LeavingRightAfterPickingALogoAsks) {
    // The same question has to guard both ways out, the Back button and the window's own close.
    enum class Way { Back, CloseWindow };
    for (Way way : {Way::Back, Way::CloseWindow}) {
        SCOPED_TRACE(way == Way::Back ? "Back" : "closing the window");
        _dialogs->imageAnswers = {answer(QStringLiteral("logo.png"), image("PNG"))};
        ReportSettingsPage* page = open();
        ASSERT_NE(page, nullptr);
        click(QStringLiteral("Tap to upload logo"));
        ASSERT_TRUE(page->isCheckingLogo());
        QString asked;
        answerNextQuestion(QStringLiteral("Keep editing"), &asked);
        if (way == Way::Back) {
            click(QStringLiteral("Back"));
        } else {
            // close() returns false when the window refuses to close, as it must after "Keep
            // editing".
            EXPECT_FALSE(navigator()->close());
        }
        EXPECT_EQ(asked, QStringLiteral("Discard changes?"));
        ASSERT_EQ(navigator()->top(), page) << "the picked logo was dropped without asking";
        // The question does not break off the check: it runs to its end and the picked logo is
        // then on the page.
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isCheckingLogo(); }, 10000));
        EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(image("PNG")));
        answerNextQuestion(QStringLiteral("Discard"), &asked);
        click(QStringLiteral("Back"));
        ASSERT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
        // With nothing stored, the second round finds the box named "Tap to upload logo" again.
        EXPECT_FALSE(QFile::exists(logoPath()));
    }
}

TEST_F(ReportSettingsPageTest, ClosingTheWindowWithUnsavedChangesAsksToo) {
    ReportSettingsPage* page = open();
    QTest::keyClicks(field(QStringLiteral("Phone Number")), QStringLiteral("0800"));
    QString asked;
    answerNextQuestion(QStringLiteral("Keep editing"), &asked);
    // The answer decides what close() returns: false with the window still visible after "Keep
    // editing", true after "Discard".
    EXPECT_FALSE(navigator()->close());
    EXPECT_EQ(asked, QStringLiteral("Discard changes?"));
    EXPECT_TRUE(navigator()->isVisible());
    EXPECT_EQ(navigator()->top(), page);
    asked.clear();
    answerNextQuestion(QStringLiteral("Discard"), &asked);
    EXPECT_TRUE(navigator()->close());
    EXPECT_EQ(asked, QStringLiteral("Discard changes?"));
    // The number typed never reached the store, not even as an empty text.
    EXPECT_EQ(stored("phoneNumber"), QStringLiteral("<absent>"));
}

TEST_F(ReportSettingsPageTest, ALogoThatCannotBeWrittenIsReportedAndTheScreenStays) {
    // A folder of that name keeps the logo from being written, while the documents folder itself
    // stays usable.
    ASSERT_TRUE(QDir().mkpath(logoPath()));  // a folder where the file should go
    _dialogs->imageAnswers = {answer(QStringLiteral("logo.png"), image("PNG"))};
    ReportSettingsPage* page = open();
    QTest::keyClicks(field(QStringLiteral("Company Name")), QStringLiteral("Acme"));
    pickLogo(page, QStringLiteral("Tap to upload logo"));
    click(QStringLiteral("Save"));
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("ReportSettingsPage"));
    EXPECT_TRUE(message().startsWith("Could not save the settings.")) << message().toStdString();
    EXPECT_TRUE(message().contains(logoPath())) << message().toStdString();
    // The texts are stored before the logo and are not taken back when the logo fails, so a failed
    // Save can leave the new texts beside the old logo.
    EXPECT_EQ(stored("companyName"), QStringLiteral("Acme"));  // written before the failure
}

TEST_F(ReportSettingsPageTest, FailuresToReadALogoAreReported) {
    // A documents folder that cannot be created: a plain file stands in the way.
    platform::setDocumentsPath(file(QStringLiteral("plain"), "x") + QStringLiteral("/Documents"));
    _store->set(QStringLiteral("companyName"), QStringLiteral("Stored"));
    // The answer throws in place of returning a file, standing for a picture that was chosen but
    // cannot be read.
    _dialogs->imageAnswers = {[]() -> std::optional<platform::PickedFile> {
        throw Error(QStringLiteral("/pictures/logo.png"), QStringLiteral("permission denied"));
    }};
    open();
    // Loading fails as a whole: the name is in the store, yet its field stays empty because the
    // documents folder could not be used.
    EXPECT_EQ(field(QStringLiteral("Company Name"))->text(), QString());
    EXPECT_TRUE(message().startsWith("Could not load the settings.")) << message().toStdString();
    click(QStringLiteral("Tap to upload logo"));
    // The error's path and its reason are joined by a colon behind the screen's own sentence. No
    // wait is needed, as the failure is reported during the click.
    EXPECT_EQ(message(),
              QStringLiteral("Could not read the logo. /pictures/logo.png: permission denied"));
}

TEST_F(ReportSettingsPageTest, KeyboardRunsTopToBottom) {
    open();
    // No logo is stored, so the logo box goes by its name for an empty box.
    EXPECT_EQ(tabOrder(), QStringList({"Back", "Tap to upload logo", "Company Name",
                                       "Email Address", "Phone Number", "Save"}));
}

TEST_F(ReportSettingsPageTest, ALogoTheReportsCannotPrintIsRefusedAndTheStoredOneStays) {
    // Hides the fixture's stored() within this test, where the stored logo is all that matters.
    const QByteArray stored = image("PNG");
    testing::writeFile(logoPath(), stored);
    QByteArray truncated = image("PNG");
    // Half a file still begins like a PNG, so this one has to be refused by decoding it and not by
    // its first bytes.
    truncated.truncate(truncated.size() / 2);
    // A PNG whose header claims 30,000 x 30,000 pixels: refused before anything is decoded.
    QByteArray huge = image("PNG");
    // The number 30,000 with its highest byte first, as PNG stores it: 0x75 is 117, and 117 × 256
    // + 48 = 30,000.
    const char side[] = {0, 0, 0x75, 0x30};
    // A PNG starts with 8 bytes of signature, then 4 of length and 4 of chunk type, so the width
    // lies at byte 16 and the height at byte 20.
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    // The checksum has to match the changed header. Otherwise the file could be refused as
    // damaged, and the limit on its size would not be what is tested.
    quint32 crc = 0xFFFFFFFFu;  // the header chunk's CRC-32, over its type and data
    // From byte 12 come the 4 bytes of the type and the 13 of the data, 17 in all; the checksum
    // itself follows at byte 12 + 17 = 29.
    for (char ch : huge.mid(12, 17)) {
        crc ^= quint8(ch);
        // `0u - (crc & 1u)` is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied for just those bits, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Highest byte first, like the other numbers in a PNG.
    const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    huge.replace(29, 4, crcBytes, 4);
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        const char* reason;  // in the message, after the file's path
    };
    // Three cases fail in decoding and share one reason. The last fails by its size, 30,000 ×
    // 30,000 = 900 million pixels, and has to be told in those terms.
    const Case cases[] = {
        {"not an image", "notes.png", "just some text", "is not an image that can be read"},
        {"a WebP file", "logo.webp", QByteArrayLiteral("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0"),
         "is not an image that can be read"},
        {"a truncated PNG", "cut.png", truncated, "is not an image that can be read"},
        {"an image of 900 million pixels", "huge.png", huge, "too large (30000 × 30000 pixels)"},
    };
    ReportSettingsPage* page = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _dialogs->imageAnswers = {answer(c.file, c.bytes)};
        pickLogo(page, QStringLiteral("Company logo, click to change"));
        const QString prefix =
            QStringLiteral("This logo cannot be printed. ") + tempPath(c.file) + ": ";
        EXPECT_TRUE(message().startsWith(prefix)) << message().toStdString();
        // The reason is read as UTF-8 because the sign between the two sizes is not an ASCII
        // character.
        EXPECT_TRUE(message().contains(QString::fromUtf8(c.reason))) << message().toStdString();
        // After each refusal the page still holds the stored logo, so one bad pick does not affect
        // the next or the Save at the end.
        EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(stored));
    }
    click(QStringLiteral("Save"));
    EXPECT_EQ(testing::readFile(logoPath()), stored);
}

TEST_F(ReportSettingsPageTest, TheDialogOffersOnlyFormatsThatPrintAndOpensWhereTheLastLogoWas) {
    const QString folder = tempPath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The path matters here for its folder, which the next dialog should start in; the file itself
    // is not created.
    _dialogs->imageAnswers = {[folder] {
        return std::optional<platform::PickedFile>(
            platform::PickedFile{folder + QStringLiteral("/logo.png"), image("PNG")});
    }};
    ReportSettingsPage* page = open();
    pickLogo(page, QStringLiteral("Tap to upload logo"));
    const QStringList offered = _dialogs->imageFormats;
    EXPECT_TRUE(offered.contains(QStringLiteral("png")));
    EXPECT_TRUE(offered.contains(QStringLiteral("jpg")));
    // WebP only where this system's image readers can decode it.
    EXPECT_EQ(offered.contains(QStringLiteral("webp")),
              QImageReader::supportedImageFormats().contains("webp"));
    // Every offered format that can be written here prints: the reports decode it.
    for (const QString& format : offered) {
        // A format that can be read but not written here cannot be given a sample picture, so it
        // is passed over.
        if (!QImageWriter::supportedImageFormats().contains(format.toLatin1())) continue;
        SCOPED_TRACE(format.toStdString());
        const QByteArray bytes = image(format.toLatin1().constData());
        // A writer can exist and still produce nothing for this picture, which says nothing about
        // the reports.
        if (bytes.isEmpty()) continue;
        EXPECT_NO_THROW(layout::decodeImage(bytes));
    }
    QString asked;
    // The pick is an unsaved change, so Back asks first, and the question needs its answer
    // arranged beforehand.
    answerNextQuestion(QStringLiteral("Discard"), &asked);  // the picked logo is not kept
    click(QStringLiteral("Back"));
    restartStore();
    open();
    click(QStringLiteral("Tap to upload logo"));  // cancelled
    // The first dialog had no folder to start in. The second starts in "pictures" although the
    // settings were never saved: the folder is remembered from the pick, not from Save, and
    // outlasts a restart of the store.
    EXPECT_EQ(_dialogs->imageStarts, QStringList({QString(), folder}));
}

}  // namespace
}  // namespace qr
