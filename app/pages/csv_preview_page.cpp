/*
 * Fills the screen in two stages. The constructor lays out the title bar and a spinner, and the
 * first show event starts a background read of the CSV files. When the read succeeds, its callback
 * stores the rows and columns, then empties the body layout and builds the logo, row count, table
 * and button there. The button hands on the paths, not the rows read here.
 */
#include "pages/csv_preview_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/csv/csv_parser.h"
#include "platform/errors.h"
#include "widgets/assets.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/navigator.h"
#include "widgets/page_title.h"
#include "widgets/rows_table_model.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

const QColor kDarkGrey(0x42, 0x42, 0x42);

// The rows of every file, or why one could not be read, carried back from the worker.

}  // namespace

// `_rows` starts as an empty list rather than null, so it can be dereferenced before the read has
// ended.
CsvPreviewPage::CsvPreviewPage(const QStringList& paths, QWidget* parent)
    : QWidget(parent), _paths(paths), _rows(std::make_shared<Rows>()) {
    setObjectName(QStringLiteral("CsvPreviewPage"));
    theme::whitePage(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new TitleBar(QString(), theme::kAccent, this);
    addTitle(bar, QStringLiteral("CSV Preview"), 20, QFont::Bold);
    outer->addWidget(bar);
    _body = new QVBoxLayout;
    _body->setContentsMargins(16, 0, 16, 16);
    _body->setSpacing(12);
    _loadingIndicator = new BusySpinner(theme::kAccent, 40, this);
    _loadingIndicator->setAccessibleName(QStringLiteral("Loading"));
    _body->addStretch(1);
    _body->addWidget(_loadingIndicator, 0, Qt::AlignCenter);
    _body->addStretch(1);
    outer->addLayout(_body, 1);
}

void CsvPreviewPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen comes back into view. The flag is set before the
    // read starts, so the files are read once per page.
    if (!_started) {
        _started = true;
        _loadCsvs();
    }
}

void CsvPreviewPage::_loadCsvs() {
    // The paths are copied into the closure, so the worker reads no member of the page while the
    // interface thread may be using it.
    auto read = [paths = _paths] {
        auto rows = std::make_shared<Rows>();
        for (const QString& path : paths) rows->append(CsvParser::parseCsv(path));
        return SharedRows(rows);
    };
    runInBackground<SharedRows>(this, read, [this](TaskOutcome<SharedRows> outcome) {
        if (!outcome.ok()) {
            // The screen keeps its loading indicator; the back arrow still leaves.
            showMessage(this, QStringLiteral("Could not read the CSV file. ") + outcome.error,
                        MessageBar::Kind::Error);
            return;
        }
        _rows = *outcome.value;
        // Only the first row decides the columns: if it has keys A and B and a later file has A
        // and C, `_columns` is A, B. With no rows it stays empty, and `_buildTable` returns a
        // notice in place of the table.
        if (!_rows->isEmpty()) _columns = _rows->first().keys();
        _loading = false;
        _showRows();
    });
}

void CsvPreviewPage::_showRows() {
    // The spinner needs its own delete, because deleting a layout item leaves its widget alive.
    // The loop then clears the two stretches that centred it, which would otherwise take room from
    // the table.
    delete _loadingIndicator;
    _loadingIndicator = nullptr;
    while (QLayoutItem* item = _body->takeAt(0)) delete item;
    auto* logo = new QLabel(this);
    logo->setPixmap(assets::pictureOfHeight(assets::kLogo, 90));
    logo->setFixedHeight(90);
    logo->setAlignment(Qt::AlignCenter);
    logo->setAccessibleName(QStringLiteral("Quorvane Reports logo"));
    _body->addWidget(logo);
    QLabel* count = theme::label(QStringLiteral("%1 Rows Loaded").arg(_rows->size()), 18,
                                 QFont::Normal, kDarkGrey, this);
    count->setAlignment(Qt::AlignCenter);
    _body->addWidget(count);
    _body->addWidget(_buildTable(), 1);
    QPushButton* next =
        theme::button(QStringLiteral("Continue"), theme::kAccent, Qt::white, 16, 22, this);
    next->setFixedHeight(48);
    connect(next, &QPushButton::clicked, this, &CsvPreviewPage::continueToSiteDetails);
    _body->addWidget(next);
    // Shown now rather than when the layout gets round to it, so the screen is whole at once.
    for (QWidget* w : QList<QWidget*>{logo, count, next}) w->show();
    // Index 2 follows from the order of the addWidget calls above: logo 0, count 1, table or
    // notice 2, button 3. A widget inserted before the table shifts it.
    if (QWidget* table = _body->itemAt(2)->widget()) table->show();
}

QWidget* CsvPreviewPage::_buildTable() {
    if (_rows->isEmpty() || _columns.isEmpty()) {
        QLabel* empty = theme::label(QStringLiteral("No data to show"), 18, QFont::Normal,
                                     QColor(0x9E, 0x9E, 0x9E), this);
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    auto* table = new QTableView(this);
    table->setAccessibleName(QStringLiteral("CSV rows"));
    // A view does not own its model, so the table is made the model's parent and the two are
    // destroyed together.
    table->setModel(new RowsTableModel(_rows, _columns, table));
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(28);
    table->horizontalHeader()->setHighlightSections(false);
    table->setStyleSheet(QStringLiteral(
        "QTableView { border: 1px solid #E0E0E0; gridline-color: #E0E0E0; "
        "background: white; color: black; }"
        "QHeaderView::section { background: rgba(0,0,0,31); color: black; "
        "border: none; border-right: 1px solid #D0D0D0; "
        "border-bottom: 1px solid #D0D0D0; padding: 6px 10px; font-weight: bold; }"));
    // Widths from the heading and the first rows: measuring every row of a large job would
    // hold the screen up.
    table->horizontalHeader()->setResizeContentsPrecision(200);
    table->resizeColumnsToContents();
    for (int c = 0; c < _columns.size(); ++c) {
        // Adds 16 pixels of air, then keeps the width within 80 to 320: a measured 50 becomes 66
        // and is raised to 80, 200 becomes 216, and 400 becomes 416 and is cut to 320.
        table->setColumnWidth(c, qBound(80, table->columnWidth(c) + 16, 320));
    }
    return table;
}

void CsvPreviewPage::continueToSiteDetails() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pushNamed(QStringLiteral("/site_details"), _paths);
    }
}

}  // namespace qr
