#include "widgets/route_table.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qr {

void RouteTable::add(const QString& name, RouteBuilder builder) {
    _builders.insert(name, std::move(builder));
}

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
    QVariant rows = argument.toMap().value(QStringLiteral("rows"));
    if (rows.metaType() != QMetaType::fromType<SharedRows>()) return std::nullopt;
    SharedRows shared = rows.value<SharedRows>();
    if (!shared) return std::nullopt;
    return std::make_pair(std::move(shared), *path);
}

}  // namespace qr
