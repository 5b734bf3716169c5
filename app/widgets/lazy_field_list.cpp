#include "widgets/lazy_field_list.h"

#include <QApplication>
#include <QFocusEvent>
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
constexpr int kExtraRows = 2;  // made beyond each end of the view, so scrolling shows no gap

}  // namespace

LazyFieldList::LazyFieldList(const QString& name, bool withCaptions, QWidget* parent)
    : QScrollArea(parent), _name(name), _withCaptions(withCaptions), _content(new QWidget) {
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
    _texts = texts;
    _captions = captions;
    for (Slot* slot : std::as_const(_live)) {
        slot->box->hide();
        _spare.append(slot);
    }
    _live.clear();
    _content->setMinimumHeight(int(_texts.size()) * rowHeight() + 2 * kMargin - kGap);
    layoutRows();
}

void LazyFieldList::setCaptions(const QStringList& captions) {
    _captions = captions;
    for (Slot* slot : std::as_const(_live)) {
        const QString text = _captions.value(slot->index);
        if (slot->caption->text() != text) slot->caption->setText(text);
    }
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
    slot.index = -1;
    // Fields sit right after the list in the focus chain, wherever they were made, so the
    // keyboard order of the screen stays that of the columns.
    QWidget::setTabOrder(this, slot.edit);
    Slot* s = &slot;
    connect(slot.edit, &QLineEdit::textEdited, this, [this, s](const QString& text) {
        if (s->index < 0 || s->index >= _texts.size()) return;
        _texts[s->index] = text;
        Q_EMIT textEdited(s->index, text);
    });
    return s;
}

void LazyFieldList::bind(Slot* slot, int index) {
    slot->index = index;
    const QString position = QString::number(index + 1);
    slot->edit->setAccessibleName(_name + QLatin1Char(' ') + position);
    if (slot->edit->text() != _texts[index]) {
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
    const int first = qMax(0, top / rowH - kExtraRows);
    const int last = qMin(int(_texts.size()) - 1, (top + viewport()->height()) / rowH + kExtraRows);
    QWidget* focused = QApplication::focusWidget();
    // Rows out of view go back to the spares, except the one being edited.
    for (auto it = _live.begin(); it != _live.end();) {
        Slot* slot = it.value();
        if ((slot->index < first || slot->index > last) && slot->edit != focused) {
            slot->box->hide();
            _spare.append(slot);
            it = _live.erase(it);
        } else {
            ++it;
        }
    }
    const int width = qMax(0, viewport()->width() - 2 * kMargin);
    for (int i = first; i <= last; ++i) {
        Slot* slot = _live.value(i);
        if (!slot) {
            slot = takeSlot();
            bind(slot, i);
            _live.insert(i, slot);
        }
        slot->box->setGeometry(kMargin, kMargin + i * rowH, width, rowH - kGap);
        int y = 0;
        if (_withCaptions) {
            slot->caption->setGeometry(2, 0, width - 2, kCaptionHeight);
            y = kCaptionHeight;
        }
        slot->edit->setGeometry(0, y, width, kFieldHeight);
        slot->box->show();
    }
    for (Slot* slot : std::as_const(_live)) {
        if (slot->index < first || slot->index > last) {
            slot->box->setGeometry(kMargin, kMargin + slot->index * rowH, width, rowH - kGap);
        }
    }
}

QLineEdit* LazyFieldList::fieldAt(int index) {
    if (index < 0 || index >= _texts.size()) return nullptr;
    const int rowH = rowHeight();
    ensureVisible(0, kMargin + index * rowH + rowH / 2, 0, rowH / 2 + kMargin);
    layoutRows();
    Slot* slot = _live.value(index);
    return slot ? slot->edit : nullptr;
}

void LazyFieldList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutRows();
}

bool LazyFieldList::focusNextPrevChild(bool next) {
    // Tab walks the entries in order, creating the next one's field as it comes into view;
    // the fields' own order in the focus chain follows how they were recycled, not the list.
    QWidget* focused = QApplication::focusWidget();
    for (Slot* slot : std::as_const(_live)) {
        if (slot->edit != focused) continue;
        int target = slot->index + (next ? 1 : -1);
        if (target < 0 || target >= _texts.size()) {
            leaveList(next);
        } else if (QLineEdit* edit = fieldAt(target)) {
            edit->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            edit->selectAll();
        }
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}

void LazyFieldList::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    if (_texts.isEmpty()) {
        leaveList(event->reason() != Qt::BacktabFocusReason);
        return;
    }
    const bool back = event->reason() == Qt::BacktabFocusReason;
    if (QLineEdit* edit = fieldAt(back ? int(_texts.size()) - 1 : 0)) {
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
