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
/// view. Each field is named "<name> <position>" ("Rooms 3") for assistive technology and
/// upper-cases what is typed.
class LazyFieldList : public QScrollArea {
    Q_OBJECT
public:
    LazyFieldList(const QString& name, bool withCaptions, QWidget* parent = nullptr);

    /// Replaces every entry: the fields start with `texts`, captions with `captions` (same
    /// length, or empty when the list has none).
    void setEntries(const QStringList& texts, const QStringList& captions = {});
    /// Replaces the captions only; the fields keep what they hold.
    void setCaptions(const QStringList& captions);

    qsizetype count() const { return _texts.size(); }
    /// What each field holds, exactly as typed.
    const QStringList& texts() const { return _texts; }
    QString caption(int index) const { return _captions.value(index); }
    /// Scrolls entry `index` into view and returns its field.
    QLineEdit* fieldAt(int index);

    /// Height of one entry, caption included, in pixels.
    int rowHeight() const;

Q_SIGNALS:
    /// The user changed entry `index`; `text` is the new text, upper case.
    void textEdited(int index, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct Slot {
        QWidget* box;
        QLabel* caption;
        QLineEdit* edit;
        int index;
    };
    void layoutRows();
    Slot* takeSlot();
    void bind(Slot* slot, int index);
    void leaveList(bool next);

    QString _name;
    bool _withCaptions;
    QStringList _texts;
    QStringList _captions;
    QWidget* _content;
    QHash<int, Slot*> _live;
    QList<Slot*> _spare;
    std::deque<Slot> _all;  // stable addresses for the pointers above
};

}  // namespace qr
