/*
 * Unpacks the QVariant arguments passed between screens and packs the one that carries a job. Each
 * reader compares the exact stored type and returns nothing on a mismatch, because QVariant's own
 * conversions would quietly turn, say, a number into a text.
 */
#include "pages/route_arguments.h"

namespace qr {

std::optional<QStringList> textListArgument(const QVariant& argument) {
    if (argument.metaType() == QMetaType::fromType<QStringList>()) return argument.toStringList();
    if (argument.metaType() != QMetaType::fromType<QVariantList>()) return std::nullopt;
    QStringList texts;
    // One wrong item refuses the whole list: "a" and 5 give nothing, not just "a". An empty list
    // is accepted and gives an empty result.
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
    // An empty handle has the right type but no rows, so it is refused here and callers need not
    // check again.
    if (!shared) return std::nullopt;
    return std::make_pair(std::move(shared), *path);
}

std::optional<job::SharedJob> jobArgument(const QVariant& argument) {
    if (argument.metaType() != QMetaType::fromType<QVariantMap>()) return std::nullopt;
    const QVariant job = argument.toMap().value(QStringLiteral("job"));
    if (job.metaType() != QMetaType::fromType<job::SharedJob>()) return std::nullopt;
    job::SharedJob shared = job.value<job::SharedJob>();
    if (!shared) return std::nullopt;
    return shared;
}

// The counterpart of the reader above; both must use the same "job" key.
QVariantMap jobArgument(const job::SharedJob& job) {
    return QVariantMap{{QStringLiteral("job"), QVariant::fromValue(job)}};
}

}  // namespace qr
