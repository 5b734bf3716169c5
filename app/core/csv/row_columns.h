#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "core/csv/csv_row.h"

namespace qr {

/// A column read from rows by trying its keys in order; the first key a row holds gives the
/// value, even when it is empty. The keys are resolved once per key table.
class RowColumn {
public:
    explicit RowColumn(QStringList keys) : _keys(std::move(keys)) {}

    /// The value slot of the first present key, or -1 when the row holds none of the keys.
    int slot(const Row& row);
    bool present(const Row& row) { return slot(row) >= 0; }
    /// The value, or the empty text when no key is present.
    QStringView value(const Row& row) {
        int s = slot(row);
        return s < 0 ? QStringView() : row.slotView(s);
    }

    /// The value slot of the first of `keys` that the table holds, or -1 when it holds none.
    static int slotIn(const KeyTable& table, const QStringList& keys);

private:
    QStringList _keys;
    const KeyTable* _lastTable = nullptr;
    int _lastSlot = -1;
    // The tables are kept alive so that a freed table's address can never be mistaken for it.
    QHash<const KeyTable*, std::pair<std::shared_ptr<const KeyTable>, int>> _slots;
};

/// Sets one key in many rows, resolving the key's position once per key table.
class RowKey {
public:
    explicit RowKey(QString key) : _key(std::move(key)) {}
    void set(Row& row, QStringView value);

private:
    struct Resolved {
        std::shared_ptr<const KeyTable> table;     // keeps the address from being reused
        qsizetype index = -1;                      // the key's index, or -1
        std::shared_ptr<const KeyTable> extended;  // the table with the key added
    };
    QString _key;
    const KeyTable* _lastTable = nullptr;
    const Resolved* _last = nullptr;
    QHash<const KeyTable*, Resolved> _resolved;
};

/// Sets two keys of one meaning (a column's header as written and its normalised form) in many
/// rows. Where a row holds both, and only they read their slot, the slot is written once and
/// stays shared; otherwise each key is set on its own.
class RowKeyPair {
public:
    RowKeyPair(QString first, QString second)
        : _firstKey(first),
          _secondKey(second),
          _first(std::move(first)),
          _second(std::move(second)) {}
    void set(Row& row, QStringView value);

private:
    QString _firstKey;
    QString _secondKey;
    RowKey _first;
    RowKey _second;
    const KeyTable* _lastTable = nullptr;
    std::pair<qsizetype, qsizetype> _lastIndices{-1, -1};
    QHash<const KeyTable*,
          std::pair<std::shared_ptr<const KeyTable>, std::pair<qsizetype, qsizetype>>>
        _indices;
};

}  // namespace qr
