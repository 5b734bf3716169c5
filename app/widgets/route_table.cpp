/*
 * Maps route names to functions that build pages, and supplies a warning page when a builder
 * rejects its argument.
 */
#include "widgets/route_table.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qr {

void RouteTable::add(const QString& name, RouteBuilder builder) {
    // Adding a name again replaces its earlier builder.
    _builders.insert(name, std::move(builder));
}

QWidget* RouteTable::build(const QString& name, const QVariant& argument) const {
    auto it = _builders.constFind(name);
    // Null means only an unknown name; a builder's own null becomes the warning page.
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
    // The layout makes the label a child of the page, which then deletes it.
    layout->addWidget(label);
    return page;
}

}  // namespace qr
