/*
 * Keeps a CSV row as one string plus a span per value slot, with a key table shared between rows
 * to map keys to slots. A row that gains a key or splits a slot moves to a derived table, so other
 * rows on the old one are unaffected; new text goes in through writeSlot. A row must have exactly
 * one span per slot of its table, so every table swap comes with one new span.
 */
#include "core/csv/csv_row.h"

#include <algorithm>

namespace qr {

KeyTable::KeyTable(QList<QString> keys, QList<int> slotList, int slotCount)
    : _keys(std::move(keys)), _slots(std::move(slotList)), _slotCount(slotCount) {
    _index.reserve(_keys.size());
    // A repeated key keeps both its positions, but lookups find the last one, as insert replaces
    // the earlier index.
    for (qsizetype i = 0; i < _keys.size(); ++i) _index.insert(_keys[i], i);
    _readers = QList<int>(slotCount, 0);
    // Slots index the reader counts, so each must be below slotCount. With slots 0, 0, 1 the
    // counts are 2 and 1: the first two keys are marked shared, the third is not.
    for (int s : _slots) ++_readers[s];
    _shared.reserve(_slots.size());
    for (int s : _slots) _shared.append(_readers[s] > 1);
}

std::shared_ptr<const KeyTable> KeyTable::make(QList<QString> keys, QList<int> slotOfKey,
                                               int slotCount) {
    return std::make_shared<const KeyTable>(std::move(keys), std::move(slotOfKey), slotCount);
}

std::shared_ptr<const KeyTable> KeyTable::withKey(const QString& key) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // The reference points into the cache, so assigning to it below also stores the table. The
    // lock spans lookup and creation, so two threads asking for one key cannot build two tables.
    std::shared_ptr<const KeyTable>& table = _withKey[key];
    if (!table) {
        QList<QString> keys = _keys;
        keys.append(key);
        QList<int> slotList = _slots;
        slotList.append(_slotCount);
        table = make(std::move(keys), std::move(slotList), _slotCount + 1);
    }
    return table;
}

std::shared_ptr<const KeyTable> KeyTable::withOwnSlot(qsizetype index) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::shared_ptr<const KeyTable>& table = _withOwnSlot[index];
    if (!table) {
        QList<int> slotList = _slots;
        // The old slot keeps its other readers. With slots 0, 0 and a count of 1, splitting off
        // key 1 gives slots 0, 1 and a count of 2.
        slotList[index] = _slotCount;
        table = make(_keys, std::move(slotList), _slotCount + 1);
    }
    return table;
}

Row::Row(std::shared_ptr<const KeyTable> table, QString text, std::vector<Span> spans)
    : _table(std::move(table)), _text(std::move(text)), _spans(std::move(spans)) {}

Row Row::fromEntries(const QList<std::pair<QString, QString>>& entries) {
    Row row;
    for (const auto& [key, value] : entries) row.set(key, value);
    return row;
}

// The view points into the row's text and is good only until the row is next changed.
QStringView Row::view(const QString& key) const {
    qsizetype index = indexOf(key);
    if (index < 0) return {};
    return valueAt(index);
}

const QList<QString>& Row::keys() const {
    static const QList<QString> none;
    return _table ? _table->keys() : none;
}

QList<std::pair<QString, QString>> Row::entries() const {
    QList<std::pair<QString, QString>> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) out.append({keyAt(i), valueAt(i).toString()});
    return out;
}

void Row::set(const QString& key, QStringView value) {
    if (!_table) _table = KeyTable::make({}, {}, 0);
    qsizetype index = _table->indexOf(key);
    if (index < 0) {
        appendKey(_table->withKey(key), value);
        return;
    }
    setAt(index, value);
}

void Row::appendKey(std::shared_ptr<const KeyTable> extended, QStringView value) {
    QString own;
    if (value.data() >= _text.constData() && value.data() < _text.constData() + _text.size()) {
        own = value.toString();
        value = own;
    }
    _table = std::move(extended);
    // The new key's slot number equals the old span count, so this push creates it.
    _spans.push_back({});
    writeSlot(_table->slotOf(_table->size() - 1), value);
}

QStringView Row::detached(QStringView value, const QString& text, QString& own) {
    // A value viewed from this row's own text would move under our feet: copy it first.
    if (value.data() >= text.constData() && value.data() < text.constData() + text.size()) {
        own = value.toString();
        return own;
    }
    return value;
}

void Row::setBoth(qsizetype first, qsizetype second, QStringView value) {
    const int slot = _table->slotOf(first);
    // Writing in place suits only a slot read by these two keys alone: a third reader would change
    // with them.
    if (first == second || slot != _table->slotOf(second) || _table->readersOf(slot) != 2) {
        setAt(first, value);
        setAt(second, value);
        return;
    }
    QString own;
    value = detached(value, _text, own);
    QStringView current = slotView(slot);
    if (current.size() == value.size() &&
        std::equal(current.utf16(), current.utf16() + current.size(), value.utf16())) {
        return;
    }
    writeSlot(slot, value);
}

void Row::setAt(qsizetype index, QStringView value) {
    QString own;
    value = detached(value, _text, own);
    int slot = _table->slotOf(index);
    // Most sets write what is already there; compare in place before anything else.
    QStringView current = slotView(slot);
    if (current.size() == value.size() &&
        std::equal(current.utf16(), current.utf16() + current.size(), value.utf16())) {
        return;
    }
    if (_table->sharesSlot(index)) {
        // The other readers stay on the old slot with the old value; only this row changes its
        // table.
        _table = _table->withOwnSlot(index);
        _spans.push_back({});
        slot = _table->slotOf(index);
    }
    writeSlot(slot, value);
}

void Row::writeSlot(int slot, QStringView value) {
    Span& span = _spans[static_cast<size_t>(slot)];
    if (value.size() <= span.length) {
        // Reuse the slot's own stretch of text; no other slot points into it.
        std::copy(value.begin(), value.end(), _text.begin() + span.offset);
        span.length = static_cast<quint32>(value.size());
        return;
    }
    qsizetype live = 0;
    for (const Span& s : _spans) live += s.length;
    // With 40 live characters the rebuild waits until the text exceeds 144, so small rows are not
    // rebuilt on every longer write.
    if (_text.size() > 2 * live + 64) {
        // Too much text is no longer read: rebuild the string from the live slotList.
        QString compact;
        compact.reserve(live + value.size());
        // The target slot's old value is copied too, then left behind when its span is pointed at
        // the new text.
        for (Span& s : _spans) {
            quint32 offset = static_cast<quint32>(compact.size());
            compact.append(QStringView(_text).sliced(s.offset, s.length));
            s.offset = offset;
        }
        _text = std::move(compact);
    }
    span.offset = static_cast<quint32>(_text.size());
    span.length = static_cast<quint32>(value.size());
    _text.append(value);
}

}  // namespace qr
