/*
 * Sorts the files of a drag into CSV or TXT exports and the rest, and shows a highlight over a
 * page while exports can be dropped on it. The highlight is a hidden child of the page that
 * filters the page's events: a drag entering with an export shows it, leaving or dropping hides
 * it, and a drop passes the sorted files to the callback given at construction.
 */
#include "widgets/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "widgets/icons.h"
#include "widgets/theme.h"

namespace qr {

namespace {

// Judged by name alone, in either case: "Rooms.CSV" counts, "rooms.csv.bak" does not, as suffix()
// takes what follows the last dot.
bool isExport(const QUrl& url) {
    if (!url.isLocalFile()) return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}

}  // namespace

DroppedFiles droppedFiles(const QMimeData* data) {
    DroppedFiles files;
    for (const QUrl& url : data->urls()) {
        if (isExport(url)) {
            files.exports.append(url.toLocalFile());
        } else {
            // A local file is named without its folder; anything else, such as a web address, has
            // its whole URL shown.
            files.refused.append(url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName()
                                                   : url.toString());
        }
    }
    return files;
}

bool carriesExports(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), isExport);
}

QString refusedDropMessage(const QStringList& refused) {
    return QStringLiteral("Only CSV and TXT files can be added; left out: ") +
           refused.join(QStringLiteral(", "));
}

DropHighlight::DropHighlight(QWidget* page, std::function<void(const DroppedFiles&)> dropped)
    : QWidget(page), _page(page), _dropped(std::move(dropped)) {
    setObjectName(QStringLiteral("dropHighlight"));
    // A picture over the page, not a control: the mouse and the keyboard pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Drop CSV files here"));
    hide();
    // The page takes the drop wherever it lands: children that take no drops pass it up.
    page->setAcceptDrops(true);
    page->installEventFilter(this);
}

bool DropHighlight::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _page) return false;
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // One export is enough: a drag of a.csv and b.png is accepted, and b.png ends up in
            // refused on the drop. Without an export the event goes on to the page's own handling.
            if (!carriesExports(drag->mimeData())) return false;
            drag->acceptProposedAction();
            setGeometry(_page->rect());
            raise();
            show();
            return true;
        }
        case QEvent::DragLeave:
            hide();
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            hide();
            drop->acceptProposedAction();
            _dropped(droppedFiles(drop->mimeData()));
            return true;
        }
        case QEvent::Resize:
            // No layout manages the highlight, so it follows the page by hand; while hidden it can
            // wait, as DragEnter sets the geometry again.
            if (isVisible()) setGeometry(_page->rect());
            return false;
        default:
            return false;
    }
}

void DropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The page fades behind the frame, so the words stand clear of what it shows.
    painter.fillRect(rect(), QColor(255, 255, 255, 225));
    QColor wash = theme::kAccent;
    wash.setAlpha(16);
    const QRectF frame = QRectF(rect()).adjusted(8, 8, -8, -8);
    painter.setBrush(wash);
    painter.setPen(QPen(theme::kAccent, 3, Qt::DashLine));
    painter.drawRoundedRect(frame, 14, 14);
    // In the middle, on a card of its own: the upload sign and the words.
    const QString words = QStringLiteral("Drop CSV files here");
    const QFont font = theme::font(22, QFont::DemiBold);
    const QPixmap sign = icons::uploadFile(theme::kAccent, 56);
    const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, words);
    // Down the card: 24 above the sign, 56 of sign, 8 between, the text and 32 below, which makes
    // 120 besides the text; the offsets used below rely on it.
    QRectF card(0, 0, text.width() + 64, text.height() + 56 + 16 + 48);
    card.moveCenter(frame.center());
    painter.setBrush(Qt::white);
    painter.setPen(QPen(theme::kAccent, 2));
    painter.drawRoundedRect(card, 16, 16);
    // At a pixel ratio of 2 the sign holds 112 pixels a side but covers 56, and centring needs the
    // latter.
    const QSizeF signSize = sign.deviceIndependentSize();
    painter.drawPixmap(QPointF(card.center().x() - signSize.width() / 2, card.top() + 24), sign);
    painter.setFont(font);
    painter.drawText(QRectF(card.left(), card.top() + 24 + 56 + 8, card.width(), text.height()),
                     Qt::AlignCenter, words);
}

}  // namespace qr
