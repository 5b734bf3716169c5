#include "core/location_order.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <utility>

#include "core/text_rules.h"

namespace qr {

std::vector<qsizetype> locationOrder(const QList<Appliance>& records) {
    // A job holds many records but few places. Each distinct text is looked up by its exact
    // characters and lower-cased once; the texts are then ranked, spellings that lower-case
    // alike sharing a rank, and the records are ordered by their pair of ranks.
    QHash<QStringView, quint32> idOf;
    std::vector<QStringView> texts;
    auto id = [&](const QString& value) {
        const QStringView trimmed = text::trimmedView(value);
        auto it = idOf.constFind(trimmed);
        if (it != idOf.constEnd()) return it.value();
        texts.push_back(trimmed);
        return idOf.insert(trimmed, quint32(texts.size() - 1)).value();
    };
    std::vector<std::pair<quint32, quint32>> ids;
    ids.reserve(std::size_t(records.size()));
    for (const Appliance& record : records) {
        const quint32 building = id(record.building);
        ids.emplace_back(building, id(record.room));
    }

    std::vector<std::pair<QString, quint32>> lowered;
    lowered.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        lowered.emplace_back(texts[i].toString().toLower(), quint32(i));
    }
    std::sort(lowered.begin(), lowered.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    std::vector<quint32> rank(texts.size());
    quint32 next = 0;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        if (i > 0 && lowered[i].first != lowered[i - 1].first) ++next;
        rank[lowered[i].second] = next;
    }

    // The index breaks ties, so records of one place keep their order.
    std::vector<std::pair<quint64, qsizetype>> keys;
    keys.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        keys.emplace_back(quint64(rank[ids[i].first]) << 32 | rank[ids[i].second], qsizetype(i));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const auto& key : keys) order.push_back(key.second);
    return order;
}

void sortByLocation(QList<Appliance>& records) {
    const std::vector<qsizetype> order = locationOrder(std::as_const(records));
    bool inOrder = true;
    for (std::size_t i = 0; i < order.size() && inOrder; ++i) inOrder = order[i] == qsizetype(i);
    if (inOrder) return;
    QList<Appliance> sorted;
    sorted.reserve(records.size());
    for (qsizetype index : order) sorted.push_back(std::move(records[index]));
    records = std::move(sorted);
}

}  // namespace qr
