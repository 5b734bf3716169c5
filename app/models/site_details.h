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

    friend bool operator==(const SiteDetails&, const SiteDetails&) = default;
};

}  // namespace qr
