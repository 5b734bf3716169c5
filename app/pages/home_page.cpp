/*
 * Shows the brand, two buttons and the version in one column over a painted background picture.
 * Two fixed sets of sizes drive the look: `applyLayout` puts one of them on the widgets, and
 * `paintEvent` reads the same set through `_wide`. `resizeEvent` switches sets when the width
 * crosses the limit. The buttons and dropped files lead on through the navigator found above the
 * page.
 */
#include "pages/home_page.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/module.h"
#include "widgets/assets.h"
#include "widgets/file_drop.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

namespace qr {

namespace {

// Sizes of the narrow and the wide layout.
struct HomeMetrics {
    int logo;
    int buttonWidth;
    int buttonTextSize;
    // Added to the picture's bottom-left position: a negative x moves it left, a positive y moves
    // it down past the lower edge.
    QPoint backgroundOffset;
    qreal backgroundScale;
};
constexpr HomeMetrics kNarrow{150, 280, 20, {-160, 90}, 1.0};
constexpr HomeMetrics kWide{200, 350, 22, {-180, 120}, 1.2};
constexpr int kButtonHeight = 55;
constexpr int kBackgroundWidth = 800;

}  // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePage"));
    theme::whitePage(this);
    _logo = new QLabel(this);
    _logo->setObjectName(QStringLiteral("logo"));
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setAccessibleName(QStringLiteral("Quorvane Reports logo"));
    QLabel* title = theme::label(QStringLiteral("Quorvane Reports"), 26, QFont::Bold, Qt::black);
    title->setAlignment(Qt::AlignCenter);
    _create = theme::button(QStringLiteral("Create New Report"), theme::kAccent, Qt::white, 20, 27);
    _settings =
        theme::button(QStringLiteral("Report Settings"), QColor(0, 0, 0, 31), Qt::black, 20, 27);
    QLabel* version = theme::label(QStringLiteral("v") + QString::fromLatin1(moduleVersion()), 14,
                                   QFont::Medium, QColor(0, 0, 0, 115));
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignCenter);
    connect(_create, &QPushButton::clicked, this, &HomePage::openCsvPicker);
    // Exports dropped anywhere here start a job with them, as "Create New Report" and the
    // file dialog would.
    new DropHighlight(this, [this](const DroppedFiles& files) {
        // Looked up at the time of the drop, not while the page is being built; without a
        // navigator the drop does nothing.
        Navigator* navigator = Navigator::of(this);
        if (!navigator) return;
        if (!files.exports.isEmpty()) {
            navigator->pushNamed(QStringLiteral("/csv_picker"), files.exports);
        }
        // A mixed drop runs both branches: two exports and one refused file open the picker with
        // the two and also report the third. The message goes through the navigator because this
        // page may already be covered by the picker.
        if (!files.refused.isEmpty()) {
            navigator->showMessage(refusedDropMessage(files.refused), MessageBar::Kind::Error);
        }
    });
    connect(_settings, &QPushButton::clicked, this, &HomePage::openReportSettings);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(0);
    // Spare height is split 4 to 5 with the stretch below, so the group sits a little above the
    // middle: 90 spare pixels give 40 above and 50 below.
    layout->addStretch(4);
    layout->addWidget(_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(title);
    layout->addSpacing(40);
    layout->addWidget(_create, 0, Qt::AlignHCenter);
    layout->addSpacing(18);
    layout->addWidget(_settings, 0, Qt::AlignHCenter);
    layout->addStretch(5);
    layout->addWidget(version);
    // `resizeEvent` calls this only on a change from `_wide`, which starts false. Without this
    // first call a narrow window would show a logo with no picture or size.
    applyLayout(false);
}

void HomePage::applyLayout(bool wide) {
    _wide = wide;
    const HomeMetrics& m = wide ? kWide : kNarrow;
    _logo->setFixedSize(m.logo, m.logo);
    _logo->setPixmap(assets::pictureOfHeight(assets::kLogo, m.logo));
    for (QPushButton* button : {_create, _settings}) {
        button->setMinimumSize(m.buttonWidth, kButtonHeight);
        QFont font = button->font();
        font.setPixelSize(m.buttonTextSize);
        button->setFont(font);
    }
    theme::styleButton(_create, theme::kAccent, Qt::white, m.buttonTextSize, 27);
    theme::styleButton(_settings, QColor(0, 0, 0, 31), Qt::black, m.buttonTextSize, 27);
    // The background is painted from `_wide`, so it has to be redrawn along with the new widget
    // sizes.
    update();
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of exactly 1400 is still narrow; 1401 is wide. Comparing with `_wide` spares
    // restyling the buttons at each step of a resize.
    bool wide = width() > kWideAbove;
    if (wide != _wide) applyLayout(wide);
}

void HomePage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const HomeMetrics& m = _wide ? kWide : kNarrow;
    const QPixmap& picture = assets::picture(assets::kBackground);
    // The height follows the picture's proportions: one of 1600 by 1200 is drawn 800 by 600,
    // before scaling.
    QSizeF size(kBackgroundWidth, kBackgroundWidth * picture.height() / qreal(picture.width()));
    // Anchored at the bottom-left corner, moved by the offset, then scaled about its centre.
    QRectF rect(QPointF(0, height() - size.height()) + m.backgroundOffset, size);
    QPointF centre = rect.center();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter transforms apply to the drawing in reverse order: the centre moves to the origin,
    // the picture is scaled there, then moved back. Scaling alone would also shift it away from
    // its place.
    painter.translate(centre);
    painter.scale(m.backgroundScale, m.backgroundScale);
    painter.translate(-centre);
    painter.drawPixmap(rect, picture, picture.rect());
}

void HomePage::openCsvPicker() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/csv_picker"));
}

void HomePage::openReportSettings() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pushNamed(QStringLiteral("/report_settings"));
    }
}

}  // namespace qr
