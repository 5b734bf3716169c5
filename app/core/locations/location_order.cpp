#include "core/locations/location_order.h"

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

namespace {

// True when the records are in location order already. Neighbours mostly hold the same texts;
// only where they differ are the texts lower-cased and compared, each distinct text once.
bool inLocationOrder(const QList<Appliance>& records) {
    QHash<QStringView, QString> lowered;
    // A copy, not a reference into the hash: the second text of a comparison may be inserted
    // while the first is held, and a hash that grows moves its values.
    auto lower = [&](QStringView text) -> QString {
        auto it = lowered.constFind(text);
        if (it == lowered.constEnd()) it = lowered.insert(text, text.toString().toLower());
        return it.value();
    };
    auto compare = [&](QStringView a, QStringView b) {
        return a == b ? 0 : QString::compare(lower(a), lower(b), Qt::CaseSensitive);
    };
    for (qsizetype i = 1; i < records.size(); ++i) {
        const Appliance& before = records[i - 1];
        const Appliance& after = records[i];
        const int byBuilding =
            compare(text::trimmedView(before.building), text::trimmedView(after.building));
        if (byBuilding > 0) return false;
        if (byBuilding == 0 &&
            compare(text::trimmedView(before.room), text::trimmedView(after.room)) > 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void sortByLocation(QList<Appliance>& records) {
    if (inLocationOrder(std::as_const(records))) return;
    const std::vector<qsizetype> order = locationOrder(std::as_const(records));
    // Put in place by following each cycle of the order: no second list of records.
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == qsizetype(start)) continue;
        Appliance held = std::move(records[qsizetype(start)]);
        std::size_t at = start;
        while (true) {
            placed[at] = true;
            const std::size_t from = std::size_t(order[at]);
            if (from == start) {
                records[qsizetype(at)] = std::move(held);
                break;
            }
            records[qsizetype(at)] = std::move(records[qsizetype(from)]);
            at = from;
        }
    }
}

}  // namespace qr
