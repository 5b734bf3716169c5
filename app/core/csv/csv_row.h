#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qr {

/// The ordered keys of a row, shared by every row that has the same keys in the same order.
/// Several keys may read the same value slot (a column's normalised key and its header as
/// written start out that way), so a row stores each column's text once.
class KeyTable {
public:
    /// A table of `keys`; `slotOfKey[i]` is the value slot that key i reads.
    static std::shared_ptr<const KeyTable> make(QList<QString> keys, QList<int> slotOfKey,
                                                int slotCount);

    qsizetype size() const { return _keys.size(); }
    const QString& key(qsizetype index) const { return _keys[index]; }
    const QList<QString>& keys() const { return _keys; }
    /// Index of the key, or -1.
    qsizetype indexOf(const QString& key) const { return _index.value(key, -1); }
    int slotOf(qsizetype index) const { return _slots[index]; }
    int slotCount() const { return _slotCount; }
    /// True when another key reads the same slot as key `index`.
    bool sharesSlot(qsizetype index) const { return _shared[index]; }
    /// How many keys read slot `slot`.
    int readersOf(int slot) const { return _readers[slot]; }

    /// The table with `key` appended, reading a new slot. Rows that gain the same key from the
    /// same table get the same derived table.
    std::shared_ptr<const KeyTable> withKey(const QString& key) const;
    /// The table in which key `index` reads a new slot of its own (before it changes alone).
    std::shared_ptr<const KeyTable> withOwnSlot(qsizetype index) const;

    KeyTable(QList<QString> keys, QList<int> slotList, int slotCount);

private:
    QList<QString> _keys;
    QHash<QString, qsizetype> _index;
    QList<int> _slots;
    QList<bool> _shared;
    QList<int> _readers;
    int _slotCount;
    mutable std::mutex _mutex;
    mutable QHash<QString, std::shared_ptr<const KeyTable>> _withKey;
    mutable QHash<qsizetype, std::shared_ptr<const KeyTable>> _withOwnSlot;
};

/// One CSV data line: an insertion-ordered map from text key to text value. Lookups of a key
/// the row does not hold read as the empty text. Rows of one file share their KeyTable and
/// keep their values in one string, so memory grows with the values, not with the keys.
class Row {
public:
    struct Span {
        quint32 offset = 0;
        quint32 length = 0;
    };

    Row() = default;
    /// A row over `table` whose slot i is `text.mid(spans[i].offset, spans[i].length)`.
    Row(std::shared_ptr<const KeyTable> table, QString text, std::vector<Span> spans);
    /// A row holding the given entries in order (later duplicates overwrite in place).
    static Row fromEntries(const QList<std::pair<QString, QString>>& entries);

    qsizetype size() const { return _table ? _table->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const QString& keyAt(qsizetype index) const { return _table->key(index); }
    QStringView valueAt(qsizetype index) const { return slotView(_table->slotOf(index)); }
    qsizetype indexOf(const QString& key) const { return _table ? _table->indexOf(key) : -1; }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    /// The value under `key`, or the empty text when the key is absent.
    QStringView view(const QString& key) const;
    QString value(const QString& key) const { return view(key).toString(); }
    /// Sets the value under `key`; a new key goes to the end of the key order.
    void set(const QString& key, QStringView value);
    /// Sets the value of the key at `index` (of this row's table).
    void setAt(qsizetype index, QStringView value);
    /// Sets the keys at `first` and `second` to one value. Two keys that alone read one slot
    /// (a column's two names) keep sharing it, so the row's text is changed in place.
    void setBoth(qsizetype first, qsizetype second, QStringView value);
    /// Appends a key this row lacks: `extended` must be `table()->withKey(key)`, which callers
    /// setting one key in many rows look up once per table.
    void appendKey(std::shared_ptr<const KeyTable> extended, QStringView value);
    /// The keys in order.
    const QList<QString>& keys() const;
    /// Key and value pairs in order (for tests and diagnostics).
    QList<std::pair<QString, QString>> entries() const;
    /// The shared key table (rows of one header share the same pointer).
    const std::shared_ptr<const KeyTable>& table() const { return _table; }
    /// Reads slot `slot` directly, for callers that resolved keys once per table.
    QStringView slotView(int slot) const {
        const Span& s = _spans[static_cast<size_t>(slot)];
        return QStringView(_text).sliced(s.offset, s.length);
    }

    friend bool operator==(const Row& a, const Row& b) { return a.entries() == b.entries(); }

private:
    void writeSlot(int slot, QStringView value);
    /// Writes `value` to `slot` unless the slot holds it already; `own` keeps a copy of a value
    /// that views this row's own text.
    static QStringView detached(QStringView value, const QString& text, QString& own);

    std::shared_ptr<const KeyTable> _table;
    QString _text;
    std::vector<Span> _spans;
};

/// The rows of one job; screens hand the same list on by reference and change it in place.
using Rows = QList<Row>;

}  // namespace qr
