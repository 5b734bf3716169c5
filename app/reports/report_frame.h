#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/records/appliance.h"
#include "core/records/report_context.h"
#include "core/records/site_details.h"
#include "platform/cancel.h"
#include "reports/layout/block.h"
#include "reports/layout/document.h"
#include "reports/layout/style.h"

namespace qr {

/// Colours that mean the same thing in every report.
namespace report_colors {
/// Text of a failed item, and the whole body of the Fails report.
inline constexpr layout::Rgb kFail = layout::Rgb::hex(0xF44336);
/// Fill of column-heading rows.
inline constexpr layout::Rgb kHeading = layout::Rgb::hex(0xE0E0E0);
/// The "Page N of M" footer.
inline constexpr layout::Rgb kPageNumber = layout::Rgb::hex(0x757575);
}  // namespace report_colors

/// Records of one location, in the order they were met.
struct LocationGroup {
    QString key;
    /// Pointers into the list the groups were built from, which must outlive the groups.
    std::vector<const Appliance*> records;
};

/// Location groups in the order their keys first occur.
using LocationGroups = std::vector<LocationGroup>;

/// How the header block shows the company logo.
enum class LogoPlacement {
    Centred,  // centred in a 160-point box at the end of the title row
    Flush,    // the scaled logo itself ends at the right edge of the content
};

/// How a grouped report lays out its body (everything after the header block).
struct GroupedBody {
    /// The column-heading table, placed once above the first group.
    std::function<layout::BlockPtr()> tableHeader;
    double gapAfterTableHeader = 0;
    double groupTitleSize = 10;
    layout::Rgb groupTitleColor = layout::kBlack;
    /// One record as one block (usually a one-row table under the headings).
    std::function<layout::BlockPtr(const Appliance&)> recordRow;
    QString subTotalPrefix = QStringLiteral("sub-total: ");
    layout::Rgb subTotalColor = layout::kBlack;
    double gapAfterGroup = 24;
};

/// The page set-up of a grouped report and the blocks around its groups.
struct GroupedReport {
    double margin = 24;
    /// Space between the content and the page-number footer.
    double footerSpaceAbove = 12;
    layout::BlockPtr header;
    double gapAfterHeader = 20;
    GroupedBody body;
    /// The block after the closing rule: a total line or a note.
    layout::BlockPtr closing;
    /// The folder the file goes into, and the start of its name there (beginning with "/").
    QString outputFolder;
    QString filePrefix;
    /// Stops the work at the next page once cancelled; nothing is written then.
    CancelToken cancel;
    /// Keeps the laid-out pages for the preview (see ReportContext::keepPages).
    bool keepPages = false;
    /// What the file says about itself (see ReportFrame::documentInfo).
    layout::DocumentInfo info;
};

/// What every report shares: the header block and its rows, the column headings, tester
/// lists, date stripping, location groups, the page furniture and writing the file. Reports
/// are sets of static functions built from these, so each report file holds only what makes
/// that report different.
class ReportFrame {
public:
    static constexpr double kLogoBoxWidth = 160;
    static constexpr double kLogoMaxHeight = 80;

    // ---- Header block ----

    /// The title at the start and the logo at the end, vertically centred. Throws qr::Error
    /// naming `logoPath` when the logo's bytes are not a readable image.
    static layout::BlockPtr titleRow(const QString& title, double titleSize,
                                     const std::optional<QByteArray>& logoBytes,
                                     const QString& logoPath, LogoPlacement placement);
    /// The logo scaled to fit 160 x 80 points, placed as asked; an empty 160-point box of no
    /// height when there is no logo.
    static layout::BlockPtr logoBox(const std::optional<QByteArray>& logoBytes,
                                    const QString& logoPath, LogoPlacement placement);
    /// The logo decoded and scaled to fit `maxWidth` x `maxHeight`, for headers that place it
    /// themselves. Throws qr::Error naming `logoPath` when the bytes are no image.
    static layout::BlockPtr logoImage(const QByteArray& logoBytes, const QString& logoPath,
                                      double maxWidth, double maxHeight);
    /// One header line: `left` at the start, wrapped at spaces onto further lines when it
    /// does not fit beside the box, and `right` right-aligned and wrapped in a 160-point box
    /// at the end, both vertically centred.
    static layout::BlockPtr infoRow(const QString& left, const QString& right);
    /// The tester column: `left` at the start (wrapped like an info row's); at the end a
    /// right-aligned 160-point column of "Testers:" (11 pt), an optional gap, and one line per name
    /// at `nameSize`. Tops aligned.
    static layout::BlockPtr testerColumn(const QString& left, const QStringList& names,
                                         double nameSize, double gapAfterLabel);
    /// The header block with its three info rows and the given tester row, gaps included;
    /// the company's details and logo come from the context. `underTitle`, when given, is
    /// placed between the title row and the gap before the info rows.
    static layout::BlockPtr headerBlock(const QString& title, double titleSize,
                                        LogoPlacement placement, const SiteDetails& site,
                                        const ReportContext& context, layout::BlockPtr testerRow,
                                        layout::BlockPtr underTitle = nullptr);

    // ---- Tables ----

    /// One column-heading cell: bold 10 pt black with 4 points all round; wraps.
    static layout::BlockPtr headerCell(const QString& text);
    /// The column-heading table: one grey row of heading cells, ruled around and between.
    static layout::BlockPtr columnHeaderTable(const QStringList& headings,
                                              const std::vector<double>& factors, double ruleWidth);

    // ---- Texts from records ----

    /// The distinct trimmed, non-empty operator names, in character-code order.
    static QStringList detectTesters(const QList<Appliance>& records);
    /// The same names joined by ", ", or the empty text.
    static QString detectTester(const QList<Appliance>& records);
    /// The part before the first space, or the whole text.
    static QString stripTime(const QString& text);
    /// The part before the first space, or the whole text trimmed.
    static QString stripDate(const QString& text);

    // ---- Location groups ----

    /// The group key: building, two spaces, room.
    static QString locationLabel(const Appliance& record);
    /// Walks the records in order and gathers them under their keys.
    static LocationGroups groupByLocation(
        const QList<Appliance>& records,
        const std::function<QString(const Appliance&)>& label = &ReportFrame::locationLabel);

    // ---- Body pieces ----

    /// Adds the grouped body: headings before the first group, then per group its title, its
    /// rows, its sub-total line and a gap. A group of up to three rows stays on one page, a
    /// longer one breaks with at least two rows on either side, and a page it goes on to opens
    /// with its title and " (continued)".
    static void addGroupedBody(layout::Document& document, const LocationGroups& groups,
                               const GroupedBody& body);
    /// A line of text against the right edge of the content (sub-totals, totals).
    static layout::BlockPtr rightAligned(const QString& text, const layout::Font& font,
                                         layout::Rgb color = layout::kBlack);
    /// The black 1-point rule centred in a 16-point band before a report's closing line.
    static layout::BlockPtr horizontalRule();

    // ---- Pages and file ----

    /// Empty on the first page, the column headings on every later page.
    static layout::BandBuilder continuationHeader(std::function<layout::BlockPtr()> tableHeader);
    /// "Page N of M", 10 pt grey, centred, with `spaceAbove` points above it; with
    /// `onlyWhenSeveral`, a document of one page has none.
    static layout::BandBuilder pageNumberFooter(double spaceAbove = 12,
                                                bool onlyWhenSeveral = false);
    /// What a report's file says about itself: the title "<title> — <site>" (the title alone
    /// without a site name), the company as author, "Quorvane Reports <version>" as creator,
    /// and the time it was made.
    static layout::DocumentInfo documentInfo(const QString& title, const SiteDetails& site,
                                             const ReportContext& context);
    /// `folder`, then `prefix` (which begins with "/"), the milliseconds since 1970 and ".pdf".
    static QString outputPath(const QString& folder, const QString& prefix);
    /// Renders the document to bytes, then writes them whole to a new file in `folder` named
    /// by `prefix`; returns its path. Nothing is written when rendering fails. With
    /// `keepPages`, the laid-out pages are kept in WrittenReports under that path.
    static QString write(layout::Document& document, const QString& folder, const QString& prefix,
                         const CancelToken& cancel = {}, bool keepPages = false);
    /// Lays out a grouped report (header block, groups, rule, closing block, with the
    /// continuation header and page-number footer on every page) and writes it.
    static QString writeGroupedReport(const LocationGroups& groups, const GroupedReport& report);
};

}  // namespace qr
