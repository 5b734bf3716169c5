/*
 * Finds and sets row values by column key while searching each key table once per object. Rows
 * that share a table share the remembered answer, and the last table used is checked first, so a
 * run of rows from one file skips even the hash lookup.
 */
#include "core/row_columns.h"

namespace qr {

int RowColumn::slot(const Row& row) {
    const KeyTable* table = row.table().get();
    if (!table) return -1;
    if (table == _lastTable) return _lastSlot;
    auto it = _slots.constFind(table);
    if (it == _slots.constEnd()) {
        int found = -1;
        for (const QString& key : _keys) {
            qsizetype index = table->indexOf(key);
            if (index >= 0) {
                found = table->slotOf(index);
                break;
            }
        }
        // A miss is stored too, as -1, so a table without these keys is not searched again.
        it = _slots.insert(table, {row.table(), found});
    }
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
            // Rows lacking the key all take this one extended table, made once for their original
            // table.
            if (r.index < 0) r.extended = table->withKey(_key);
            it = _resolved.insert(table, std::move(r));
        }
        _lastTable = table;
        _last = &it.value();
    }
    if (_last->index >= 0) {
        row.setAt(_last->index, value);
    } else {
        row.appendKey(_last->extended, value);
    }
}

}  // namespace qr
