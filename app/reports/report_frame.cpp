#include "reports/report_frame.h"

#include <QDateTime>
#include <algorithm>

#include "core/text_rules.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "reports/layout/box.h"
#include "reports/layout/flex.h"
#include "reports/layout/image_block.h"
#include "reports/layout/pdf_writer.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"
#include "reports/written_reports.h"

namespace qr {

using namespace layout;

namespace {

constexpr double kInfoSize = 11;
// Keeps a left-hand text that wraps clear of the right-hand box.
constexpr double kGapBeforeRightBox = 6;

TextOptions aligned(HAlign align) {
    TextOptions options;
    options.align = align;
    return options;
}

// An ISO date and time written with a "T" and no space ("2024-03-11T07:15:00"): the length of
// its date part, else 0.
qsizetype isoDateBeforeT(const QString& text) {
    if (text.size() <= 10 || text[10] != QLatin1Char('T')) return 0;
    for (qsizetype i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != QLatin1Char('-') : !text[i].isDigit()) return 0;
    }
    return 10;
}

// The part before the first space (or before the "T" of an ISO date and time); a text without
// either is handed to `whole`.
QString beforeFirstSpace(const QString& text, QString (*whole)(const QString&)) {
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space >= 0) return text.left(space);
    if (const qsizetype date = isoDateBeforeT(text)) return text.left(date);
    return whole(text);
}

}  // namespace

// ---- Header block ----

BlockPtr ReportFrame::logoBox(const std::optional<QByteArray>& logoBytes, const QString& logoPath,
                              LogoPlacement placement) {
    BoxOptions frame;
    frame.width = kLogoBoxWidth;
    if (!logoBytes) return box(nullptr, frame);
    BlockPtr picture = logoImage(*logoBytes, logoPath, kLogoBoxWidth, kLogoMaxHeight);
    if (placement == LogoPlacement::Flush) return picture;
    frame.childAlign = HAlign::Center;
    return box(picture, frame);
}

BlockPtr ReportFrame::logoImage(const QByteArray& logoBytes, const QString& logoPath,
                                double maxWidth, double maxHeight) {
    try {
        return image(logoBytes, maxWidth, maxHeight);
    } catch (const Error& e) {
        throw Error(logoPath,
                    QStringLiteral("the company logo cannot be printed: %1").arg(e.problem()));
    }
}

BlockPtr ReportFrame::titleRow(const QString& title, double titleSize,
                               const std::optional<QByteArray>& logoBytes, const QString& logoPath,
                               LogoPlacement placement) {
    BlockPtr logo = logoBox(logoBytes, logoPath, placement);
    // A flush logo is as wide as the scaled image; otherwise the box is always 160 points.
    RowItem end = placement == LogoPlacement::Flush && logoBytes
                      ? RowItem::content(std::move(logo))
                      : RowItem::fixed(kLogoBoxWidth, std::move(logo));
    return row({RowItem::flex(layout::text(title, Font::bold(titleSize))), std::move(end)},
               RowOptions{VAlign::Center, 0});
}

BlockPtr ReportFrame::infoRow(const QString& left, const QString& right) {
    // The left text takes the width it needs up to the right-hand box and wraps at spaces
    // beyond that: an address is never cut.
    return row(
        {RowItem::content(layout::text(left, Font::normal(kInfoSize), kBlack)), RowItem::spacer(),
         RowItem::fixed(kLogoBoxWidth, layout::text(right, Font::normal(kInfoSize), kBlack,
                                                    aligned(HAlign::Right)))},
        RowOptions{VAlign::Center, kGapBeforeRightBox});
}

BlockPtr ReportFrame::testerColumn(const QString& left, const QStringList& names, double nameSize,
                                   double gapAfterLabel) {
    std::vector<BlockPtr> lines{layout::text(QStringLiteral("Testers:"), Font::normal(kInfoSize),
                                             kBlack, aligned(HAlign::Right))};
    if (!names.isEmpty() && gapAfterLabel > 0) lines.push_back(gap(gapAfterLabel));
    for (const QString& name : names)
        lines.push_back(layout::text(name, Font::normal(nameSize), kBlack, aligned(HAlign::Right)));
    return row({RowItem::content(layout::text(left, Font::normal(kInfoSize), kBlack)),
                RowItem::spacer(), RowItem::fixed(kLogoBoxWidth, column(std::move(lines)))},
               RowOptions{VAlign::Top, kGapBeforeRightBox});
}

BlockPtr ReportFrame::headerBlock(const QString& title, double titleSize, LogoPlacement placement,
                                  const SiteDetails& site, const ReportContext& context,
                                  BlockPtr testerRow, BlockPtr underTitle) {
    const ReportSettings& settings = context.settings;
    std::vector<BlockPtr> parts{
        titleRow(title, titleSize, settings.logoBytes, context.logoPath, placement)};
    if (underTitle) parts.push_back(std::move(underTitle));
    for (BlockPtr part :
         {gap(12), infoRow(site.siteName, settings.companyName),
          infoRow(site.address, settings.phoneNumber), infoRow(site.phone, settings.emailAddress),
          std::move(testerRow), gap(12)})
        parts.push_back(std::move(part));
    return column(std::move(parts));
}

// ---- Tables ----

BlockPtr ReportFrame::headerCell(const QString& heading) {
    TextOptions options;
    options.padding = Insets::all(4);
    return layout::text(heading, Font::bold(10), kBlack, options);
}

BlockPtr ReportFrame::columnHeaderTable(const QStringList& headings,
                                        const std::vector<double>& factors, double ruleWidth) {
    TableRow headingRow;
    headingRow.fill = report_colors::kHeading;
    for (const QString& heading : headings) headingRow.cells.push_back(headerCell(heading));
    return table({std::move(headingRow)}, TableOptions{factors, false, Stroke{ruleWidth, kBlack}});
}

// ---- Texts from records ----

QStringList ReportFrame::detectTesters(const QList<Appliance>& records) {
    QStringList names;
    QSet<QString> seen;
    for (const Appliance& record : records) {
        const QString name = text::trimmed(record.operatorName);
        if (name.isEmpty() || seen.contains(name)) continue;
        seen.insert(name);
        names << name;
    }
    // QString's operator< compares UTF-16 code units: upper case before lower case.
    std::sort(names.begin(), names.end());
    return names;
}

QString ReportFrame::detectTester(const QList<Appliance>& records) {
    return detectTesters(records).join(QStringLiteral(", "));
}

QString ReportFrame::stripTime(const QString& value) {
    return beforeFirstSpace(value, [](const QString& whole) { return whole; });
}

QString ReportFrame::stripDate(const QString& value) {
    return beforeFirstSpace(value, [](const QString& whole) { return text::trimmed(whole); });
}

// ---- Location groups ----

QString ReportFrame::locationLabel(const Appliance& record) {
    return record.building + QStringLiteral("  ") + record.room;
}

LocationGroups ReportFrame::groupByLocation(const QList<Appliance>& records,
                                            const std::function<QString(const Appliance&)>& label) {
    LocationGroups groups;
    QHash<QString, std::size_t> index;
    for (const Appliance& record : records) {
        QString key = label(record);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, groups.size());
            groups.push_back(LocationGroup{std::move(key), {}});
        }
        groups[*it].records.push_back(&record);
    }
    return groups;
}

// ---- Body pieces ----

void ReportFrame::addGroupedBody(Document& document, const LocationGroups& groups,
                                 const GroupedBody& body) {
    // What a reader must never find parted by a page end: the headings and a group title
    // from the group's first two lines, a group of up to three lines, the last two lines of a
    // longer one and its sub-total, and (after the last group) the sub-total from the closing
    // rule and block that follow. A group taller than a page still breaks, and a group that
    // goes on over a page end has its title repeated with " (continued)" on the new page.
    TextOptions spaced;
    spaced.padding = Insets{0, 6, 0, 6};
    const Font titleFont = Font::bold(body.groupTitleSize);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const LocationGroup& group = groups[g];
        const bool lastGroup = g + 1 == groups.size();
        if (g == 0) {
            document.add(keepWithNext(body.tableHeader()));
            if (body.gapAfterTableHeader > 0) {
                document.add(keepWithNext(gap(body.gapAfterTableHeader)));
            }
        }
        document.add(
            keepWithNext(layout::text(group.key, titleFont, body.groupTitleColor, spaced)));
        const BlockPtr continued = layout::text(group.key + QStringLiteral(" (continued)"),
                                                titleFont, body.groupTitleColor, spaced);
        const std::size_t count = group.records.size();
        for (std::size_t i = 0; i < count; ++i) {
            BlockPtr line = continuing(body.recordRow(*group.records[i]), continued);
            const bool keep = count <= 3 || i == 0 || i + 2 >= count;
            document.add(keep ? keepWithNext(std::move(line)) : line);
        }
        BlockPtr subTotal =
            rightAligned(body.subTotalPrefix + QString::number(group.records.size()),
                         Font::bold(12), body.subTotalColor);
        document.add(lastGroup ? keepWithNext(std::move(subTotal)) : subTotal);
        document.add(lastGroup ? keepWithNext(gap(body.gapAfterGroup)) : gap(body.gapAfterGroup));
    }
}

BlockPtr ReportFrame::rightAligned(const QString& line, const Font& font, Rgb color) {
    return layout::text(line, font, color, aligned(HAlign::Right));
}

BlockPtr ReportFrame::horizontalRule() {
    return rule(Stroke{1, kBlack}, 16);
}

// ---- Pages and file ----

BandBuilder ReportFrame::continuationHeader(std::function<BlockPtr()> tableHeader) {
    return [tableHeader = std::move(tableHeader)](const PageInfo& page) -> BlockPtr {
        return page.index == 0 ? nullptr : tableHeader();
    };
}

BandBuilder ReportFrame::pageNumberFooter(double spaceAbove, bool onlyWhenSeveral) {
    return [spaceAbove, onlyWhenSeveral](const PageInfo& page) -> BlockPtr {
        // While the count is unknown (0) such a footer is left out; the pages are laid out
        // again with it once there prove to be several.
        if (onlyWhenSeveral && page.count <= 1) return nullptr;
        BlockPtr line =
            layout::text(QStringLiteral("Page %1 of %2").arg(page.index + 1).arg(page.count),
                         Font::normal(10), report_colors::kPageNumber, aligned(HAlign::Center));
        if (spaceAbove <= 0) return line;
        return column({gap(spaceAbove), std::move(line)});
    };
}

DocumentInfo ReportFrame::documentInfo(const QString& title, const SiteDetails& site,
                                       const ReportContext& context) {
    DocumentInfo info;
    const QString siteName = text::trimmed(site.siteName);
    info.title = siteName.isEmpty() ? title : title + QStringLiteral(" — ") + siteName;
    info.author = text::trimmed(context.settings.companyName);
    info.creator = QStringLiteral("Quorvane Reports " QR_VERSION);
    info.created = QDateTime::currentDateTime();
    return info;
}

QString ReportFrame::outputPath(const QString& folder, const QString& prefix) {
    return folder + prefix + QString::number(QDateTime::currentMSecsSinceEpoch()) +
           QStringLiteral(".pdf");
}

QString ReportFrame::write(Document& document, const QString& folder, const QString& prefix,
                           const CancelToken& cancel, bool keepPages) {
    document.setCancelToken(cancel);
    const QString path = outputPath(folder, prefix);
    QByteArray bytes;
    std::shared_ptr<const layout::LaidOutPages> pages;
    try {
        pages = std::make_shared<const layout::LaidOutPages>(document.layOut());
        bytes = renderPdf(*pages, cancel);
    } catch (const Error& e) {
        if (!e.file().isEmpty()) throw;
        throw Error(path, QStringLiteral("the report could not be laid out: %1").arg(e.problem()));
    }
    fileio::writeAtomically(path, bytes);
    if (keepPages) WrittenReports::keep(path, std::move(pages));
    return path;
}

QString ReportFrame::writeGroupedReport(const LocationGroups& groups, const GroupedReport& report) {
    layout::Document document(layout::PageSetup::a4(report.margin));
    document.setInfo(report.info);
    document.setHeader(continuationHeader(report.body.tableHeader));
    document.setFooter(pageNumberFooter(report.footerSpaceAbove));
    document.add(report.header);
    document.add(layout::gap(report.gapAfterHeader));
    addGroupedBody(document, groups, report.body);
    // The closing block travels with the rule above it, and so with the last line before it.
    document.add(keepWithNext(horizontalRule()));
    document.add(report.closing);
    return write(document, report.outputFolder, report.filePrefix, report.cancel, report.keepPages);
}

}  // namespace qr
