#include "widgets/lazy_field_list.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "widgets/theme.h"
#include "widgets/upper_case_text_formatter.h"

namespace qr {

namespace {

constexpr int kFieldHeight = 38;
constexpr int kCaptionHeight = 18;
constexpr int kGap = 8;
constexpr int kMargin = 10;
constexpr int kExtraRows = 2;     // made beyond each end of the view, so scrolling shows no gap
constexpr int kTextPadding = 20;  // the field's inner padding and border, both sides

}  // namespace

LazyFieldList::LazyFieldList(const QString& name, const QString& fieldName, bool withCaptions,
                             QWidget* parent)
    : QScrollArea(parent),
      _name(name),
      _fieldName(fieldName),
      _withCaptions(withCaptions),
      _content(new QWidget) {
    setObjectName(QStringLiteral("fieldList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // The list itself is the tab stop; it hands the focus on to a field (focusInEvent).
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
    _content->setObjectName(QStringLiteral("fieldListContent"));
    setWidget(_content);
    viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);
    setStyleSheet(
        QStringLiteral("QScrollArea#fieldList, QWidget#fieldListContent { background: "
                       "transparent; }"
                       "QLineEdit { background: white; color: black; border: 1px solid "
                       "rgba(0,0,0,0.38); border-radius: 6px; padding: 0 9px; font-size: 15px; }"
                       "QLineEdit:focus { border: 2px solid %1; padding: 0 8px; }"
                       "QLabel { color: #757575; font-size: 12px; font-weight: bold; }")
            .arg(theme::css(theme::kAccent)));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyFieldList::layoutRows);
}

int LazyFieldList::rowHeight() const {
    return kFieldHeight + kGap + (_withCaptions ? kCaptionHeight : 0);
}

void LazyFieldList::setEntries(const QStringList& texts, const QStringList& captions) {
    // A field about to show another entry must not keep the focus: the next key would change
    // an entry the user never chose.
    parkFocus();
    _given = texts;
    _texts = texts;
    _captions = captions;
    recomputeShown();
    releaseSlots();
    // The same position may now be another entry: no field's history carries over.
    for (Slot& slot : _all) slot.served = -1;
    layoutRows();
}

void LazyFieldList::setCaptions(const QStringList& captions) {
    _captions = captions;
    for (Slot* slot : std::as_const(_live)) {
        const QString text = _captions.value(slot->index);
        if (slot->caption->text() == text) continue;
        slot->caption->setText(text);
        slot->caption->setAccessibleName(text);
        slot->edit->setAccessibleName(fieldName(slot->index));
    }
}

QString LazyFieldList::fieldName(int index) const {
    // The entry as it was given tells the fields apart: their texts are distinct in a column
    // (rooms within their building), while the text being typed may not be yet.
    const QString given = _given.value(index).trimmed();
    QString name =
        _fieldName + QLatin1Char(' ') + (given.isEmpty() ? QString::number(index + 1) : given);
    const QString caption = _captions.value(index);
    if (_withCaptions && !caption.isEmpty()) name += QStringLiteral(", in ") + caption;
    return name;
}

void LazyFieldList::setFilter(const QString& text) {
    const QString filter = text.trimmed();
    if (filter == _filter) return;
    _filter = filter;
    const int focused = focusedEntry();
    recomputeShown();
    if (focused >= 0 && _positionOf.value(focused, -1) < 0) parkFocus();
    releaseSlots();
    verticalScrollBar()->setValue(0);
    layoutRows();
}

void LazyFieldList::recomputeShown() {
    _shown.clear();
    _positionOf.fill(-1, _texts.size());
    for (int i = 0; i < _texts.size(); ++i) {
        if (_filter.isEmpty() || _texts[i].contains(_filter, Qt::CaseInsensitive)) {
            _positionOf[i] = int(_shown.size());
            _shown.append(i);
        }
    }
    _content->setMinimumHeight(qMax(0, int(_shown.size()) * rowHeight() + 2 * kMargin - kGap));
}

void LazyFieldList::releaseSlots() {
    QWidget* focused = QApplication::focusWidget();
    for (auto it = _live.begin(); it != _live.end();) {
        Slot* slot = it.value();
        // The field being edited stays with its entry while that entry is shown.
        if (slot->edit == focused && _positionOf.value(slot->index, -1) >= 0 &&
            slot->index < _texts.size() && slot->edit->text() == _texts[slot->index]) {
            ++it;
            continue;
        }
        slot->box->hide();
        slot->index = -1;
        _spare.append(slot);
        it = _live.erase(it);
    }
}

void LazyFieldList::parkFocus() {
    if (!focusedSlot()) return;
    _parking = true;
    setFocus(Qt::OtherFocusReason);
    _parking = false;
}

LazyFieldList::Slot* LazyFieldList::focusedSlot() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return nullptr;
    for (Slot* slot : std::as_const(_live)) {
        if (slot->edit == focused) return slot;
    }
    return nullptr;
}

int LazyFieldList::focusedEntry() const {
    Slot* slot = focusedSlot();
    return slot ? slot->index : -1;
}

LazyFieldList::Slot* LazyFieldList::takeSlot() {
    if (!_spare.isEmpty()) return _spare.takeLast();
    Slot& slot = _all.emplace_back();
    slot.box = new QWidget(_content);
    slot.caption = new QLabel(slot.box);
    slot.caption->setVisible(_withCaptions);
    slot.edit = new QLineEdit(slot.box);
    slot.edit->setValidator(new UpperCaseTextFormatter(slot.edit));
    slot.edit->setFixedHeight(kFieldHeight);
    slot.edit->installEventFilter(this);
    slot.index = -1;
    // Fields sit right after the list in the focus chain, wherever they were made, so the
    // keyboard order of the screen stays that of the columns.
    QWidget::setTabOrder(this, slot.edit);
    Slot* s = &slot;
    // Every change of the text counts, not only typed keys: assistive tools and test tools
    // set a field's text directly. Refills of a recycled field are made with signals blocked.
    connect(slot.edit, &QLineEdit::textChanged, this,
            [this, s](const QString& text) { changed(s, text); });
    return s;
}

void LazyFieldList::changed(Slot* slot, const QString& text) {
    if (slot->index < 0 || slot->index >= _texts.size()) return;
    const QString upper = text.toUpper();
    if (upper != text) {
        // A route that skips the field's formatter (an assistive tool replacing a part of the
        // text): upper-case it here; the change then arrives again, upper case.
        const int cursor = slot->edit->cursorPosition();
        slot->edit->setText(upper);
        slot->edit->setCursorPosition(qMin(cursor, int(upper.size())));
        return;
    }
    updateToolTip(slot);
    if (_texts[slot->index] == text) return;
    _texts[slot->index] = text;
    Q_EMIT textEdited(slot->index, text);
}

void LazyFieldList::updateToolTip(Slot* slot) {
    const QString& text = slot->edit->text();
    const int room = slot->edit->width() - kTextPadding;
    const bool cut = slot->edit->fontMetrics().horizontalAdvance(text) > room;
    const QString tip = cut ? text : QString();
    if (slot->edit->toolTip() != tip) slot->edit->setToolTip(tip);
}

void LazyFieldList::bind(Slot* slot, int index) {
    // A field's undo steps, selection and modified flag belong to the entry it was typed in:
    // Ctrl+Z in a field recycled for another entry with the same text would otherwise bring
    // back the first entry's edits on the second. Only setText clears them, so it is skipped
    // only when the field comes back to the very entry it last held and nothing has changed.
    for (Slot* spare : std::as_const(_spare)) {
        if (spare != slot && spare->served == index) spare->served = -1;
    }
    const bool sameEntry = slot->served == index && slot->edit->text() == _texts[index];
    slot->index = index;
    slot->served = index;
    slot->edit->setAccessibleName(fieldName(index));
    if (!sameEntry) {
        QSignalBlocker quiet(slot->edit);
        slot->edit->setText(_texts[index]);
        slot->edit->setCursorPosition(0);  // a long name shows its start
    }
    if (_withCaptions) {
        const QString caption = _captions.value(index);
        slot->caption->setText(caption);
        slot->caption->setAccessibleName(caption);
    }
}

void LazyFieldList::layoutRows() {
    const int rowH = rowHeight();
    const int top = verticalScrollBar()->value() - kMargin;
    const int shown = int(_shown.size());
    const int first = qMax(0, top / rowH - kExtraRows);
    const int last = qMin(shown - 1, (top + viewport()->height()) / rowH + kExtraRows);
    QWidget* focused = QApplication::focusWidget();
    // Rows out of view go back to the spares, except the one being edited.
    for (auto it = _live.begin(); it != _live.end();) {
        Slot* slot = it.value();
        const int position = _positionOf.value(slot->index, -1);
        if ((position < first || position > last) && slot->edit != focused) {
            slot->box->hide();
            slot->index = -1;
            _spare.append(slot);
            it = _live.erase(it);
        } else {
            ++it;
        }
    }
    const int width = qMax(0, viewport()->width() - 2 * kMargin);
    auto place = [&](Slot* slot, int position) {
        slot->box->setGeometry(kMargin, kMargin + position * rowH, width, rowH - kGap);
        int y = 0;
        if (_withCaptions) {
            slot->caption->setGeometry(2, 0, width - 2, kCaptionHeight);
            y = kCaptionHeight;
        }
        slot->edit->setGeometry(0, y, width, kFieldHeight);
        updateToolTip(slot);
    };
    for (int p = first; p <= last; ++p) {
        const int entry = _shown[p];
        Slot* slot = _live.value(entry);
        if (!slot) {
            slot = takeSlot();
            bind(slot, entry);
            _live.insert(entry, slot);
        }
        place(slot, p);
        slot->box->show();
    }
    for (Slot* slot : std::as_const(_live)) {
        const int position = _positionOf.value(slot->index, -1);
        if (position >= 0 && (position < first || position > last)) place(slot, position);
    }
}

QLineEdit* LazyFieldList::fieldAt(int index) {
    const int position = _positionOf.value(index, -1);
    if (position < 0) return nullptr;
    const int rowH = rowHeight();
    ensureVisible(0, kMargin + position * rowH + rowH / 2, 0, rowH / 2 + kMargin);
    layoutRows();
    Slot* slot = _live.value(index);
    return slot ? slot->edit : nullptr;
}

bool LazyFieldList::focusEntry(int index) {
    QLineEdit* edit = fieldAt(index);
    if (!edit) return false;
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

bool LazyFieldList::focusFirstShown() {
    return !_shown.isEmpty() && focusEntry(_shown.first());
}

bool LazyFieldList::moveFocus(int index, int step, Qt::FocusReason reason) {
    const int target = _positionOf.value(index, -1) + step;
    if (target < 0 || target >= _shown.size()) return false;
    if (QLineEdit* edit = fieldAt(_shown[target])) {
        edit->setFocus(reason);
        edit->selectAll();
    }
    return true;
}

void LazyFieldList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutRows();
}

bool LazyFieldList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        Slot* slot = focusedSlot();
        auto* key = static_cast<QKeyEvent*>(event);
        if (slot && watched == slot->edit && !(key->modifiers() & ~Qt::KeypadModifier)) {
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Down:
                    moveFocus(slot->index, 1, Qt::TabFocusReason);
                    return true;
                case Qt::Key_Up:
                    moveFocus(slot->index, -1, Qt::BacktabFocusReason);
                    return true;
                default:
                    break;
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

bool LazyFieldList::focusNextPrevChild(bool next) {
    // Tab walks the entries in order, creating the next one's field as it comes into view;
    // the fields' own order in the focus chain follows how they were recycled, not the list.
    if (Slot* slot = focusedSlot()) {
        if (!moveFocus(slot->index, next ? 1 : -1,
                       next ? Qt::TabFocusReason : Qt::BacktabFocusReason)) {
            leaveList(next);
        }
        return true;
    }
    if (QApplication::focusWidget() == this) {
        // The list held the focus for a moment (its entries were replaced): Tab enters it.
        if (!next || !focusFirstShown()) leaveList(next);
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}

void LazyFieldList::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    if (_parking) return;
    if (_shown.isEmpty()) {
        leaveList(event->reason() != Qt::BacktabFocusReason);
        return;
    }
    const bool back = event->reason() == Qt::BacktabFocusReason;
    if (QLineEdit* edit = fieldAt(back ? _shown.last() : _shown.first())) {
        edit->setFocus(event->reason());
    }
}

void LazyFieldList::leaveList(bool next) {
    QWidget* w = this;
    while (true) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this) return;
        if (isAncestorOf(w)) continue;
        // Going back into another list: the list takes the focus and hands it to its last
        // entry, whichever of its fields comes first in the chain.
        for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
            if (auto* list = qobject_cast<LazyFieldList*>(a)) {
                w = list;
                break;
            }
        }
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

}  // namespace qr
