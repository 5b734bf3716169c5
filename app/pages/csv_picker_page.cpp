#include "pages/csv_picker_page.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/job/job.h"
#include "pages/route_arguments.h"
#include "platform/errors.h"
#include "widgets/assets.h"
#include "widgets/background_task.h"
#include "widgets/centred_page.h"
#include "widgets/file_dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

constexpr int kMaxBodyWidth = 650;
const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kNearBlack(0, 0, 0, 222);

bool isCsvOrText(const QString& path) {
    QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}

}  // namespace

CsvPickerPage::CsvPickerPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CsvPickerPage"));
    setAcceptDrops(true);
    // Scrolls when the window is made smaller than the content.
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth, /*scrolls=*/true);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(16);
    _logo = new QLabel(body);
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setAccessibleName(QStringLiteral("Quorvane Reports logo"));
    column->addWidget(_logo);
    QLabel* prompt = theme::label(QStringLiteral("Choose CSV files to begin creating your report."),
                                  20, QFont::Normal, kDarkGrey, body);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    _selectionArea = new QVBoxLayout;
    column->addLayout(_selectionArea);
    column->addStretch(1);
    _main = theme::button(QString(), theme::kAccent, Qt::white, 16, 22, body);
    _main->setFixedHeight(48);
    connect(_main, &QPushButton::clicked, this, &CsvPickerPage::pickCsvFiles);
    column->addWidget(_main);
    _continue = theme::button(QStringLiteral("Continue"), theme::kAccent, Qt::white, 16, 22, body);
    _continue->setFixedHeight(48);
    connect(_continue, &QPushButton::clicked, this, &CsvPickerPage::continueToSiteDetails);
    column->addWidget(_continue);
    // The body takes the width up to its maximum, centred, and all the height.
    refresh();
}

void CsvPickerPage::pickCsvFiles() {
    addFiles(platform::pickCsvFiles(this));
}

void CsvPickerPage::addFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    for (const QString& path : paths) {
        _paths.append(path);
        _names.append(QFileInfo(path).fileName());
    }
    refresh();
}

void CsvPickerPage::removeFile(int index) {
    if (index < 0 || index >= _paths.size()) return;
    _paths.removeAt(index);
    _names.removeAt(index);
    refresh();
    // The keyboard stays among the chips: on the one that took this place, else the one
    // before, else the main button.
    const QList<QToolButton*> removers = _selection->findChildren<QToolButton*>();
    if (!removers.isEmpty()) {
        removers.value(qMin(index, int(removers.size()) - 1))->setFocus(Qt::OtherFocusReason);
    } else {
        _main->setFocus(Qt::OtherFocusReason);
    }
}

void CsvPickerPage::clearAll() {
    _paths.clear();
    _names.clear();
    refresh();
}

void CsvPickerPage::refresh() {
    bool any = !_paths.isEmpty();
    if (_selection) {
        // Later, not now: "Clear All" inside it may be the sender of this very call.
        _selectionArea->removeWidget(_selection);
        _selection->hide();
        _selection->deleteLater();
    }
    _selection = any ? buildChips() : _buildNoFilePlaceholder();
    _selectionArea->addWidget(_selection);
    _selection->show();  // at once, not when the layout gets round to it
    QString mainText = any ? QStringLiteral("Add More CSVs") : QStringLiteral("Select CSV Files");
    _main->setText(mainText);
    _main->setAccessibleName(mainText);
    theme::styleButton(_main, any ? kNearBlack : theme::kAccent, Qt::white, 16, 22);
    _continue->setVisible(any);
    // Keep the keyboard order top to bottom: the chips' remove buttons in order, the buttons
    // under the chips ("Clear All", "Match Columns"), then the main buttons.
    QWidget* previous = nullptr;
    for (QToolButton* remove : _selection->findChildren<QToolButton*>()) {
        if (previous) setTabOrder(previous, remove);
        previous = remove;
    }
    for (QPushButton* button : _selection->findChildren<QPushButton*>()) {
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
    if (previous) setTabOrder(previous, _main);
    setTabOrder(_main, _continue);
}

QWidget* CsvPickerPage::_buildNoFilePlaceholder() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("noFilePlaceholder"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 24, 0, 0);
    auto* icon = new QLabel(box);
    icon->setPixmap(icons::uploadFile(QColor(0xBD, 0xBD, 0xBD), 70));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel* text = theme::label(QStringLiteral("No CSV files selected"), 18, QFont::Normal,
                                QColor(0x75, 0x75, 0x75), box);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return box;
}

QWidget* CsvPickerPage::_csvChip(const QString& label, int index) {
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("chip"));
    chip->setStyleSheet(
        QStringLiteral("QFrame#chip { background: rgba(0,0,0,13); border-radius: 12px; }"
                       "QToolButton { border: none; border-radius: 9px; color: #616161; "
                       "font-size: 15px; font-weight: bold; }"
                       "QToolButton:hover, QToolButton:focus { background: rgba(0,0,0,25); "
                       "color: #F73104; }"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(14, 10, index < 0 ? 14 : 8, 10);
    row->setSpacing(6);
    QLabel* text = theme::label(label, 14, QFont::Normal, kDarkGrey, chip);
    text->setObjectName(QStringLiteral("chipText"));
    text->setToolTip(label);
    row->addWidget(text);
    if (index >= 0) {
        // One wrong file is taken out without starting again with "Clear All".
        auto* remove = new QToolButton(chip);
        remove->setText(QStringLiteral("×"));
        remove->setFixedSize(18, 18);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFocusPolicy(Qt::StrongFocus);
        const QString name = QStringLiteral("Remove ") + label;
        remove->setAccessibleName(name);
        remove->setToolTip(name);
        connect(remove, &QToolButton::clicked, this, [this, index] { removeFile(index); });
        row->addWidget(remove);
    }
    return chip;
}

QWidget* CsvPickerPage::buildChips() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("chips"));
    box->setAccessibleName(QStringLiteral("Selected CSV files"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* chipsHolder = new QWidget(box);
    auto* flow = new FlowLayout(chipsHolder, 10);
    for (int i = 0; i < qMin(kMaxChips, int(_names.size())); ++i) {
        flow->addWidget(_csvChip(_names[i], i));
    }
    if (_names.size() > kMaxChips) {
        flow->addWidget(_csvChip(QStringLiteral("+ %1 more").arg(_names.size() - kMaxChips)));
    }
    layout->addWidget(chipsHolder);
    auto* clear = new QPushButton(QStringLiteral("Clear All"), box);
    clear->setAccessibleName(clear->text());
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(
        QStringLiteral("QPushButton { color: #757575; font-size: 14px; border: "
                       "none; padding: 8px 12px; } QPushButton:focus { "
                       "color: #F73104; }"));
    connect(clear, &QPushButton::clicked, this, &CsvPickerPage::clearAll);
    // Beside it, the way to choose the columns by hand even when the export is a known one.
    auto* match = new QPushButton(QStringLiteral("Match Columns"), box);
    match->setAccessibleName(match->text());
    match->setFlat(true);
    match->setCursor(Qt::PointingHandCursor);
    match->setStyleSheet(clear->styleSheet());
    match->setToolTip(QStringLiteral("Merge the files and choose which column holds each field"));
    connect(match, &QPushButton::clicked, this, &CsvPickerPage::continueToColumnMatch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(match);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

void CsvPickerPage::continueToSiteDetails() {
    continueAfterMerge(false);
}

void CsvPickerPage::continueToColumnMatch() {
    continueAfterMerge(true);
}

void CsvPickerPage::continueAfterMerge(bool matchColumns) {
    if (_merging || _paths.isEmpty()) return;
    _merging = true;
    auto job = std::make_shared<job::Job>(_paths);
    // The screen that comes next: the column match when the export's columns need it.
    auto merge = [job, matchColumns](const CancelToken& cancel) {
        job->merge(cancel);
        return matchColumns || job->needsColumnMatch() ? QStringLiteral("/column_match")
                                                       : QStringLiteral("/site_details");
    };
    runInBackground<QString>(this, merge, [this, job](TaskOutcome<QString> outcome) {
        _merging = false;
        if (outcome.cancelled) return;
        if (!outcome.ok()) {
            showMessage(this, QStringLiteral("Could not merge the CSV files. ") + outcome.error,
                        MessageBar::Kind::Error);
            return;
        }
        if (!isShownScreen(this)) return;
        Navigator* navigator = Navigator::of(this);
        navigator->pushNamed(*outcome.value, jobArgument(job));
        // Shown at the bottom of the next screen, where it stays until read.
        if (!job->warnings().isEmpty()) {
            navigator->showMessage(job->warnings().join(QLatin1Char('\n')),
                                   MessageBar::Kind::Warning);
        }
    });
}

void CsvPickerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int available = height() - 56;  // below the title bar
    int size = available >= 760 ? 145 : available >= 700 ? 120 : 100;
    if (_logo->height() != size) {
        _logo->setFixedHeight(size);
        _logo->setPixmap(assets::pictureOfHeight(assets::kLogo, size));
    }
}

void CsvPickerPage::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    bool any = std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
        return url.isLocalFile() && isCsvOrText(url.toLocalFile());
    });
    if (any) event->acceptProposedAction();
}

void CsvPickerPage::dropEvent(QDropEvent* event) {
    QStringList accepted;
    QStringList refused;
    for (const QUrl& url : event->mimeData()->urls()) {
        QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        (url.isLocalFile() && isCsvOrText(path) ? accepted : refused).append(path);
    }
    addFiles(accepted);
    if (!refused.isEmpty()) {
        QStringList names;
        for (const QString& path : refused) names.append(QFileInfo(path).fileName());
        showMessage(this,
                    QStringLiteral("Only CSV and TXT files can be added; left out: ") +
                        names.join(QStringLiteral(", ")),
                    MessageBar::Kind::Error);
    }
    event->acceptProposedAction();
}

}  // namespace qr
