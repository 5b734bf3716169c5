#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <deque>

class QLabel;
class QLineEdit;

namespace qr {

/// A scrolling list of single-line fields, one per entry, each optionally with a small caption
/// above it. A job can have thousands of rooms, so only the rows in view (and the row being
/// edited) exist as widgets; the texts live here and rows are filled in as they scroll into
/// view. Each field is named for assistive technology after its entry and the caption above
/// it ("Room KITCHEN, in ADMIN BUILDING"), and upper-cases its text however it is changed
/// (keys, paste, assistive tools setting it).
///
/// A filter narrows the list to the entries containing a text. Enter and the Down arrow move
/// to the next field shown, Up to the one before, Tab and Backtab as ever.
class LazyFieldList : public QScrollArea {
    Q_OBJECT
public:
    /// A list named `name` ("Rooms") whose fields are each named `fieldName` ("Room") and
    /// the text their entry was given, then ", in " and the caption when there is one.
    LazyFieldList(const QString& name, const QString& fieldName, bool withCaptions,
                  QWidget* parent = nullptr);

    /// Replaces every entry: the fields start with `texts`, captions with `captions` (same
    /// length, or empty when the list has none). The filter stays and applies to the new
    /// entries. A field that had the keyboard focus gives it to the list itself (see
    /// focusedEntry and focusEntry for keeping the user on their entry).
    void setEntries(const QStringList& texts, const QStringList& captions = {});
    /// Replaces the captions only; the fields keep what they hold, and their names say the
    /// new captions.
    void setCaptions(const QStringList& captions);
    /// Shows only the entries whose text contains `text` (ignoring letter case and surrounding
    /// white space); the empty text shows all. Which entries show is decided now: an entry
    /// edited afterwards stays in view.
    void setFilter(const QString& text);

    /// The number of entries, shown or not.
    qsizetype count() const { return _texts.size(); }
    /// The number of entries the filter lets through.
    qsizetype shownCount() const { return _shown.size(); }
    /// True when a filter is set.
    bool isFiltered() const { return !_filter.isEmpty(); }
    /// What each field holds, exactly as typed.
    const QStringList& texts() const { return _texts; }
    QString caption(int index) const { return _captions.value(index); }
    /// The name assistive technology is told for the field of entry `index`.
    QString fieldName(int index) const;
    /// Scrolls entry `index` into view and returns its field; null when the filter hides it.
    QLineEdit* fieldAt(int index);
    /// The entry whose field has the keyboard focus, or -1.
    int focusedEntry() const;
    /// Gives entry `index` the keyboard focus; false when it is not shown.
    bool focusEntry(int index);
    /// Gives the focus to the first entry shown; false when none is.
    bool focusFirstShown();

    /// Height of one entry, caption included, in pixels.
    int rowHeight() const;

Q_SIGNALS:
    /// The user changed entry `index`; `text` is the new text, upper case.
    void textEdited(int index, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QWidget* box;
        QLabel* caption;
        QLineEdit* edit;
        int index;
        // The entry whose edits the field's undo history holds, kept while the field is
        // spare; -1 once another field has served that entry or the entries were replaced.
        int served = -1;
    };
    void layoutRows();
    Slot* takeSlot();
    void bind(Slot* slot, int index);
    void changed(Slot* slot, const QString& text);
    void updateToolTip(Slot* slot);
    void recomputeShown();
    void releaseSlots();
    void parkFocus();
    Slot* focusedSlot() const;
    bool moveFocus(int index, int step, Qt::FocusReason reason);
    void leaveList(bool next);

    QString _name;
    QString _fieldName;
    bool _withCaptions;
    QStringList _given;  // the texts the entries were given, which name their fields
    QStringList _texts;
    QStringList _captions;
    QString _filter;
    QList<int> _shown;       // entry of each position in the list
    QList<int> _positionOf;  // position of each entry, or -1 when filtered out
    bool _parking = false;   // the list takes the focus only to hold it for a moment
    QWidget* _content;
    QHash<int, Slot*> _live;
    QList<Slot*> _spare;
    std::deque<Slot> _all;  // stable addresses for the pointers above
};

}  // namespace qr
