/*
 * Maps route names to functions that build screens from a loosely typed argument. Each builder in
 * appRoutes() first passes its argument through one of the three checkers, which compare exact
 * types and give nothing on a mismatch. The builder then returns null, and RouteTable::build()
 * turns that null into a page with an error message. Pages are created without a parent, so
 * whoever asked for one must take ownership.
 */
#include "screens/routes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "csv_preview_page.h"
#include "location_editor_page.h"
#include "pdf_viewer_page.h"
#include "report_selection_page.h"
#include "site_details_page.h"

namespace qr {

// Adding a name a second time replaces its earlier builder.
void RouteTable::add(const QString& name, RouteBuilder builder) {
    _builders.insert(name, std::move(builder));
}

// The two failures differ: an unknown name returns null, which the caller must check for, while a
// known name whose builder refuses the argument still returns a widget.
QWidget* RouteTable::build(const QString& name, const QVariant& argument) const {
    auto it = _builders.constFind(name);
    if (it == _builders.constEnd()) return nullptr;
    QWidget* page = it.value()(argument);
    return page ? page : makeInvalidArgumentsPage();
}

QWidget* makeInvalidArgumentsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("InvalidArgumentsPage"));
    page->setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("⚠ Invalid arguments provided to this page."));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(20);
    label->setFont(font);
    label->setAccessibleName(label->text());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}

// Takes a QStringList as it is, or a QVariantList in which each item is a QString. Nothing is
// converted: a list of "a.csv" and the number 7 is refused as a whole rather than read as "a.csv",
// "7". An empty list is accepted and comes back empty, not as nullopt.
std::optional<QStringList> textListArgument(const QVariant& argument) {
    if (argument.metaType() == QMetaType::fromType<QStringList>()) return argument.toStringList();
    if (argument.metaType() != QMetaType::fromType<QVariantList>()) return std::nullopt;
    QStringList texts;
    for (const QVariant& item : argument.toList()) {
        if (item.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

// Gives nothing when the argument is not a map, the key is absent or its value is not a QString.
// An empty string under the key still counts as present.
std::optional<QString> mapTextArgument(const QVariant& argument, const QString& key) {
    if (argument.metaType() != QMetaType::fromType<QVariantMap>()) return std::nullopt;
    const QVariantMap map = argument.toMap();
    auto it = map.constFind(key);
    if (it == map.constEnd() || it->metaType() != QMetaType::fromType<QString>()) {
        return std::nullopt;
    }
    return it->toString();
}

std::optional<std::pair<SharedRows, QString>> rowsArgument(const QVariant& argument) {
    std::optional<QString> path = mapTextArgument(argument, QStringLiteral("csvPath"));
    if (!path) return std::nullopt;
    // The call above has already shown that the argument is a map. A missing "rows" entry yields
    // an invalid QVariant, which the type check below refuses.
    QVariant rows = argument.toMap().value(QStringLiteral("rows"));
    if (rows.metaType() != QMetaType::fromType<SharedRows>()) return std::nullopt;
    SharedRows shared = rows.value<SharedRows>();
    // The type can match while the handle is empty, so this is checked separately; the location
    // editor route then gets only rows that are set.
    if (!shared) return std::nullopt;
    return std::make_pair(std::move(shared), *path);
}

RouteTable appRoutes() {
    RouteTable table;
    table.add(QStringLiteral("/site_details"), [](const QVariant& argument) -> QWidget* {
        auto paths = textListArgument(argument);
        return paths ? new SiteDetailsPage(*paths) : nullptr;
    });
    table.add(QStringLiteral("/location_editor"), [](const QVariant& argument) -> QWidget* {
        auto values = rowsArgument(argument);
        return values ? makeLocationEditorPage(values->first, values->second) : nullptr;
    });
    table.add(QStringLiteral("/report_selection"), [](const QVariant& argument) -> QWidget* {
        auto path = mapTextArgument(argument, QStringLiteral("csvPath"));
        return path ? makeReportSelectionPage(*path) : nullptr;
    });
    table.add(QStringLiteral("/pdf_viewer"), [](const QVariant& argument) -> QWidget* {
        auto path = mapTextArgument(argument, QStringLiteral("path"));
        return path ? new PdfViewerPage(*path) : nullptr;
    });
    // Opens the same viewer as "/pdf_viewer" but reads the key "pdfPath"; a map holding only
    // "path" ends at the invalid-arguments page here.
    table.add(QStringLiteral("/report_preview"), [](const QVariant& argument) -> QWidget* {
        auto path = mapTextArgument(argument, QStringLiteral("pdfPath"));
        return path ? new PdfViewerPage(*path) : nullptr;
    });
    table.add(QStringLiteral("/csv_preview"), [](const QVariant& argument) -> QWidget* {
        auto paths = textListArgument(argument);
        return paths ? makeCsvPreviewPage(*paths) : nullptr;
    });
    return table;
}

QWidget* makeLocationEditorPage(SharedRows rows, const QString& csvPath) {
    return new LocationEditorPage(std::move(rows), csvPath);
}

QWidget* makeReportSelectionPage(const QString& csvPath) {
    return new ReportSelectionPage(csvPath);
}

QWidget* makeCsvPreviewPage(const QStringList& paths) {
    return new CsvPreviewPage(paths);
}

}  // namespace qr
