#pragma once

#include <QString>

namespace qr {

/// The details of the tested site, as typed on the site details screen.
struct SiteDetails {
    QString siteName;
    QString address;
    QString phone;
    QString email;
    QString tester;

    // The store keys the last-used details are kept under, one per field.
    static inline const QString kSiteNameKey = QStringLiteral("site_last_name");
    static inline const QString kAddressKey = QStringLiteral("site_last_address");
    static inline const QString kPhoneKey = QStringLiteral("site_last_phone");
    static inline const QString kEmailKey = QStringLiteral("site_last_email");
    static inline const QString kTesterKey = QStringLiteral("site_last_tester");

    friend bool operator==(const SiteDetails&, const SiteDetails&) = default;
};

}  // namespace qr
