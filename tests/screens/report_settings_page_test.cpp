#include "report_settings_page.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "screen_test.h"

namespace qr {
namespace {

class ReportSettingsPageTest : public testing::ScreenTest {
protected:
    // Opens the screen from the home screen and waits until the stored values are shown.
    ReportSettingsPage* open() {
        click(QStringLiteral("Report Settings"));
        auto* page = topAs<ReportSettingsPage>();
        EXPECT_NE(page, nullptr);
        QTest::qWait(20);
        return page;
    }
    QString logoPath() const { return docs() + QStringLiteral("/quorvane_logo.png"); }
    QString stored(const char* key) const {
        return _store->get(QString::fromLatin1(key)).value_or(QStringLiteral("<absent>"));
    }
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
    EXPECT_EQ(stored("companyName"), QString());
    EXPECT_EQ(stored("emailAddress"), QString());
    EXPECT_EQ(stored("phoneNumber"), QString());
    EXPECT_FALSE(QFile::exists(logoPath()));
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
    EXPECT_EQ(message(), QStringLiteral("Settings saved"));
}

TEST_F(ReportSettingsPageTest, LoadsEditsAndSavesTrimmedTextsAndTheSameLogoBytes) {
    _store->set(QStringLiteral("companyName"), QStringLiteral("Old Co"));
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
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    _dialogs->imageAnswers = {[] { return std::optional<QByteArray>(); },
                              [jpeg] { return std::optional<QByteArray>(jpeg); }};
    ReportSettingsPage* page = open();
    click(QStringLiteral("Tap to upload logo"));  // cancelled
    EXPECT_FALSE(page->logoBytes().has_value());
    click(QStringLiteral("Tap to upload logo"));
    EXPECT_EQ(page->logoBytes(), std::optional<QByteArray>(jpeg));
    EXPECT_FALSE(QFile::exists(logoPath())) << "nothing is stored before Save";
    click(QStringLiteral("Save"));
    EXPECT_EQ(testing::readFile(logoPath()), jpeg);
}

TEST_F(ReportSettingsPageTest, BackDropsEditsAndPicks) {
    _store->set(QStringLiteral("companyName"), QStringLiteral("Kept"));
    QByteArray logo = image("PNG");
    testing::writeFile(logoPath(), logo);
    _dialogs->imageAnswers = {[] { return std::optional<QByteArray>("other"); }};
    open();
    QTest::keyClicks(field(QStringLiteral("Company Name")), QStringLiteral(" and more"));
    click(QStringLiteral("Company logo, click to change"));
    click(QStringLiteral("Back"));
    EXPECT_EQ(stored("companyName"), QStringLiteral("Kept"));
    EXPECT_EQ(testing::readFile(logoPath()), logo);
    ReportSettingsPage* again = open();
    EXPECT_EQ(field(QStringLiteral("Company Name"))->text(), QStringLiteral("Kept"));
    EXPECT_EQ(again->logoBytes(), std::optional<QByteArray>(logo));
}

TEST_F(ReportSettingsPageTest, ALogoThatCannotBeWrittenIsReportedAndTheScreenStays) {
    ASSERT_TRUE(QDir().mkpath(logoPath()));  // a folder where the file should go
    _dialogs->imageAnswers = {[] { return std::optional<QByteArray>("logo"); }};
    open();
    QTest::keyClicks(field(QStringLiteral("Company Name")), QStringLiteral("Acme"));
    click(QStringLiteral("Tap to upload logo"));
    click(QStringLiteral("Save"));
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("ReportSettingsPage"));
    EXPECT_TRUE(message().startsWith("Could not save the settings.")) << message().toStdString();
    EXPECT_TRUE(message().contains(logoPath())) << message().toStdString();
    EXPECT_EQ(stored("companyName"), QStringLiteral("Acme"));  // written before the failure
}

TEST_F(ReportSettingsPageTest, FailuresToReadALogoAreReported) {
    // A documents folder that cannot be created: a plain file stands in the way.
    platform::setDocumentsPath(file(QStringLiteral("plain"), "x") + QStringLiteral("/Documents"));
    _store->set(QStringLiteral("companyName"), QStringLiteral("Stored"));
    _dialogs->imageAnswers = {[]() -> std::optional<QByteArray> {
        throw Error(QStringLiteral("/pictures/logo.png"), QStringLiteral("permission denied"));
    }};
    open();
    EXPECT_EQ(field(QStringLiteral("Company Name"))->text(), QString());
    EXPECT_TRUE(message().startsWith("Could not load the settings.")) << message().toStdString();
    click(QStringLiteral("Tap to upload logo"));
    EXPECT_EQ(message(),
              QStringLiteral("Could not read the logo. /pictures/logo.png: permission denied"));
}

TEST_F(ReportSettingsPageTest, KeyboardRunsTopToBottom) {
    open();
    EXPECT_EQ(tabOrder(), QStringList({"Back", "Tap to upload logo", "Company Name",
                                       "Email Address", "Phone Number", "Save"}));
}

}  // namespace
}  // namespace qr
