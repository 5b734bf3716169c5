/*
 * Finds and writes columns by key across many rows while looking each key up once per key table.
 * Each helper remembers the last table it met and keeps a hash of the tables seen, so a run of
 * rows on one table costs a pointer comparison.
 */
#include "core/csv/row_columns.h"

namespace qr {

int RowColumn::slotIn(const KeyTable& table, const QStringList& keys) {
    for (const QString& key : keys) {
        qsizetype index = table.indexOf(key);
        if (index >= 0) return table.slotOf(index);
    }
    return -1;
}

int RowColumn::slot(const Row& row) {
    const KeyTable* table = row.table().get();
    if (!table) return -1;
    if (table == _lastTable) return _lastSlot;
    auto it = _slots.constFind(table);
    if (it == _slots.constEnd()) it = _slots.insert(table, {row.table(), slotIn(*table, _keys)});
    _lastTable = table;
    _lastSlot = it.value().second;
    return _lastSlot;
}

void RowKey::set(Row& row, QStringView value) {
    const KeyTable* table = row.table().get();
    if (!table) {
        row.set(_key, value);
        return;
    }
    if (table != _lastTable) {
        auto it = _resolved.find(table);
        if (it == _resolved.end()) {
            Resolved r{row.table(), table->indexOf(_key), nullptr};
            if (r.index < 0) r.extended = table->withKey(_key);
            it = _resolved.insert(table, std::move(r));
        }
        _lastTable = table;
        // An insert can move the hash's entries; the pointer stays good because the only insert is
        // in this branch, which sets it again.
        _last = &it.value();
    }
    if (_last->index >= 0) {
        row.setAt(_last->index, value);
    } else {
        row.appendKey(_last->extended, value);
    }
}

void RowKeyPair::set(Row& row, QStringView value) {
    const KeyTable* table = row.table().get();
    if (table && table != _lastTable) {
        auto it = _indices.constFind(table);
        if (it == _indices.constEnd()) {
            it = _indices.insert(
                table, {row.table(), {table->indexOf(_firstKey), table->indexOf(_secondKey)}});
        }
        _lastTable = table;
        _lastIndices = it.value().second;
    }
    if (table && _lastIndices.first >= 0 && _lastIndices.second >= 0) {
        row.setBoth(_lastIndices.first, _lastIndices.second, value);
        return;
    }
    // A row lacking a key gains it here in a slot of its own. The first set may swap the row's
    // table, which the second then resolves afresh.
    _first.set(row, value);
    _second.set(row, value);
}

}  // namespace qr
