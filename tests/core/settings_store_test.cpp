/*
 * Checks the settings and site details that reports start from, each test working on its own store
 * and documents folder from IsolatedTest. Values go in through _store, and ReportSettings::load()
 * and loadSavedSiteDetails() then find them without being handed the store; the logo comes from a
 * file in the documents folder instead. restartStore() stands for a new run of the program, so
 * what is read after it has to come from disk. The later tests damage or block those files and
 * expect an Error that names the path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/records/report_context.h"
#include "core/records/report_settings.h"
#include "core/records/site_details_loader.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

class SettingsTest : public testing::IsolatedTest {};

TEST_F(SettingsTest, FirstRunGivesEmptyTextsAndNoLogo) {
    ReportSettings settings = ReportSettings::load();
    EXPECT_EQ(settings.companyName, "");
    EXPECT_EQ(settings.emailAddress, "");
    EXPECT_EQ(settings.phoneNumber, "");
    // No logo file gives an optional without a value. An empty logo file counts as present with 0
    // bytes, as LogoFileBytesAreReadWhateverTheyHold checks.
    EXPECT_FALSE(settings.logoBytes.has_value());
    EXPECT_EQ(loadSavedSiteDetails(), SiteDetails{});
    // The documents folder is created when missing.
    EXPECT_TRUE(QDir(docs()).exists());
}

TEST_F(SettingsTest, StoredValuesAreReadAtOnceAndSurviveARestart) {
    _store->set("companyName", "Acme Testing");
    _store->set("emailAddress", "a@b.c");
    _store->set("phoneNumber", "0123");
    _store->set("site_last_name", "  Block A/B  ");
    _store->set("site_last_address", "1 Road");
    _store->set("site_last_phone", "555");
    _store->set("site_last_email", "s@t.u");
    _store->set("site_last_tester", "JO");
    EXPECT_EQ(loadSavedSiteDetails().siteName, "  Block A/B  ");  // as typed, not trimmed

    restartStore();
    ReportSettings settings = ReportSettings::load();
    EXPECT_EQ(settings.companyName, "Acme Testing");
    EXPECT_EQ(settings.emailAddress, "a@b.c");
    EXPECT_EQ(settings.phoneNumber, "0123");
    EXPECT_EQ(loadSavedSiteDetails(),
              (SiteDetails{"  Block A/B  ", "1 Road", "555", "s@t.u", "JO"}));
    // Storing an empty text has to replace the earlier name; falling back to the previous value
    // would make a field impossible to clear.
    _store->set("site_last_name", "");
    EXPECT_EQ(loadSavedSiteDetails().siteName, "");
}

TEST_F(SettingsTest, LogoFileBytesAreReadWhateverTheyHold) {
    QString logo = docs() + "/quorvane_logo.png";
    ASSERT_TRUE(QDir().mkpath(docs()));
    testing::writeFile(logo, "");
    ASSERT_TRUE(ReportSettings::load().logoBytes.has_value());
    EXPECT_EQ(ReportSettings::load().logoBytes->size(), 0);
    // JPEG-like bytes under a .png name come back unchanged: loading judges neither content nor
    // extension. Whether the bytes form an image is decided when a report is generated.
    testing::writeFile(logo, "\xFF\xD8 jpeg bytes");
    EXPECT_EQ(*ReportSettings::load().logoBytes, QByteArray("\xFF\xD8 jpeg bytes"));
}

TEST_F(SettingsTest, ContextFromTheStoreWritesIntoTheDocumentsFolder) {
    _store->set("companyName", "Acme Testing");
    ASSERT_TRUE(QDir().mkpath(docs()));
    testing::writeFile(docs() + "/quorvane_logo.png", "logo bytes");
    ReportContext context = ReportContext::fromStore();
    EXPECT_EQ(context.settings.companyName, "Acme Testing");
    EXPECT_EQ(context.settings.logoBytes, QByteArray("logo bytes"));
    EXPECT_EQ(context.logoPath, docs() + "/quorvane_logo.png");
    EXPECT_EQ(context.outputFolder, docs());
}

TEST_F(SettingsTest, UnreadableLogoIsAnErrorNamingTheFile) {
    ASSERT_TRUE(QDir().mkpath(docs()));
    testing::makeUnreadableFile(docs() + "/quorvane_logo.png");
    try {
        ReportSettings::load();
        // FAIL() returns from the test and throws no Error, so the catch below sees only what
        // load() throws.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), docs() + "/quorvane_logo.png");
    }
}

TEST_F(SettingsTest, DamagedSettingsFileIsAnErrorAndIsNotOverwritten) {
    // The explicit length keeps the bytes after the embedded zero; without it QByteArray would
    // stop there and hold only the first 8.
    const QByteArray damaged("\x89PNG\r\n\x1a\n\x00\x00binary", 16);
    testing::writeFile(settingsFile(), damaged);
    restartStore();
    try {
        ReportSettings::load();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), settingsFile());
        EXPECT_TRUE(e.problem().contains("damaged")) << e.message().toStdString();
    }
    // Saving has to fail as well: a store that treated the damaged file as empty would write a
    // fresh one over it, and the user's old settings would be lost.
    EXPECT_THROW(_store->set("companyName", "x"), Error);
    EXPECT_EQ(testing::readFile(settingsFile()), damaged);
}

TEST_F(SettingsTest, TheFirstReadOfADamagedFileIsAlreadyAnError) {
    testing::writeFile(settingsFile(), QByteArray("\x89PNG\r\n\x1a\n\x00\x00binary", 16));
    restartStore();
    EXPECT_THROW(_store->get("anyKey"), Error);  // not read as a missing key
}

TEST_F(SettingsTest, DocumentsFolderThatCannotBeCreatedIsAnError) {
    testing::writeFile(tempPath("plain-file"), "x");
    platform::setDocumentsPath(tempPath("plain-file") + "/Documents");
    EXPECT_THROW(platform::documentsPath(), Error);
    // load() fails too, because the logo it looks for lives in the documents folder.
    EXPECT_THROW(ReportSettings::load(), Error);
}

}  // namespace
}  // namespace qr
