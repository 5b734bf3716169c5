#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr {

/// The register of every tested item, grouped by building and room, failed items in red: the
/// report a site keeps as its record of what was tested.
class ApplianceRegisterReport {
public:
    /// Sorts `records` in place by location, writes the report into the context's output
    /// folder and returns the file's path. Throws qr::Error (writing nothing) when the logo is
    /// not an image, the layout fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/ApplianceRegister_"); }

    /// The seven cell texts of one record, in column order.
    static QStringList cellTexts(const Appliance& record);
    /// The relative widths of the seven columns, by column index.
    static std::map<int, double> colWidths();
    /// One data cell: 8 pt in the given colour, wrapping in its column.
    static layout::BlockPtr cell(const QString& text, layout::Rgb colour);
    /// One record as a one-row table under the headings: the cells of `cell`, red when the
    /// record failed.
    static layout::BlockPtr buildRows(const Appliance& record);
    /// `left` at the start; "Testers:" and one 9-point line per comma-separated name at the end.
    static layout::BlockPtr verticalTesterRow(const QString& left, const QString& testers);

private:
    /// The header block: title, centred logo, info rows and the vertical tester row.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QList<Appliance>& records);
    /// The seven column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
};

}  // namespace qr
