#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "reports/layout/block.h"

namespace qr {

namespace layout {
struct TextRowStyle;
}

/// The items that failed, grouped by building and room with the reason for each failure, all
/// in red: the list a site works through to repair or remove items.
class FailsReport {
public:
    /// Sorts `records` in place by location, writes the report into the context's output
    /// folder and returns the file's path. Every record given is printed; the caller picks the
    /// failures. Throws qr::Error (writing nothing) when the logo is not an image, the layout
    /// fails or the file cannot be written.
    static QString generate(QList<Appliance>& records, const SiteDetails& siteDetails,
                            const ReportContext& context);

    /// The file name's start inside the output folder.
    static QString filePrefix() { return QStringLiteral("/FailsReport_"); }

    /// The five cell texts of one record, in column order.
    static QStringList cellTexts(const Appliance& record);
    /// One record as a one-row table under the headings: red, one line per cell, each cell in
    /// a size chosen by its text's length.
    static layout::BlockPtr buildFailRows(const Appliance& record);

private:
    /// The header block: title, centred logo, info rows and the tester column.
    static layout::BlockPtr _header(const SiteDetails& siteDetails, const ReportContext& context,
                                    const QStringList& testers);
    /// The five column headings, ruled and filled grey.
    static layout::BlockPtr _tableHeader();
    /// The relative widths of the five columns, by column index.
    static std::map<int, double> _colWidths();
    /// The type size for a cell text: 10, 9, 8 or 7 points as the text gets longer, so
    /// longer reasons still show most of their words on their one line.
    static double _cellFontSize(QStringView text);
    /// The cell style every row shares.
    static std::shared_ptr<const layout::TextRowStyle> _rowStyle();
};

}  // namespace qr
