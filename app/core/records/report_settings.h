#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qr {

namespace platform {
class KeyValueStore;
}

/// The testing company's details and logo, printed in every report header.
struct ReportSettings {
    QString companyName;
    QString emailAddress;
    QString phoneNumber;
    /// The stored logo file's bytes, or nothing when there is no logo file.
    std::optional<QByteArray> logoBytes;

    /// Reads the three texts from the shared store and the logo file from the documents
    /// folder, afresh on every call. Missing keys read as empty texts. Throws qr::Error when
    /// the documents folder cannot be found or an existing logo file cannot be read.
    static ReportSettings load();
    /// The three texts as `store` holds them (missing keys read as empty texts), with the
    /// given logo. Throws qr::Error when the store cannot be read.
    static ReportSettings fromStore(const platform::KeyValueStore& store,
                                    std::optional<QByteArray> logoBytes);

    /// The logo file's name inside the documents folder.
    static QString logoFileName() { return QStringLiteral("quorvane_logo.png"); }
    /// The stored logo file's path: the documents folder (found or made on first use) and
    /// the logo's name. Throws qr::Error when the documents folder cannot be found or made.
    static QString logoPath();
    /// The logo file's path inside the given documents folder.
    static QString logoPathIn(const QString& documentsFolder) {
        return documentsFolder + QLatin1Char('/') + logoFileName();
    }

    // The store keys of the three texts.
    static inline const QString kCompanyNameKey = QStringLiteral("companyName");
    static inline const QString kEmailAddressKey = QStringLiteral("emailAddress");
    static inline const QString kPhoneNumberKey = QStringLiteral("phoneNumber");
};

}  // namespace qr
