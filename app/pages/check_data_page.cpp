/*
 * Shows what a check of the job's data found, as groups that open and close, and decides whether
 * that page is needed. readAndCheck fills the job first; nextRoute then picks this page or the
 * site details by its findings. The constructor turns findings and warnings into headings and
 * lines, and addGroup makes a header and a body for each group. The two are kept in parallel
 * lists, so one index reaches both.
 */
#include "pages/check_data_page.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "pages/route_arguments.h"
#include "reports/layout/font_choice.h"
#include "widgets/centred_page.h"
#include "widgets/main_button.h"
#include "widgets/navigator.h"
#include "widgets/page_title.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

constexpr int kMaxBodyWidth = 820;
const QColor kDarkGrey(0x42, 0x42, 0x42);

// A count of 1 takes the singular and all others the plural: "1 row", "0 rows", "3 rows".
QString counted(qsizetype count, const char* one, const char* many) {
    return count == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                      : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

// A line as the screen shows it: the export by its name, not its whole path.
QString shownLine(const QString& line, const QStringList& files) {
    // The colon must follow the path, so a file whose path merely begins another's does not match.
    // With the file "/data/a.csv", "/data/a.csv:12" becomes "a.csv:12"; a line that starts with
    // none of the files is shown unchanged.
    for (const QString& file : files) {
        if (!file.isEmpty() && line.startsWith(file + QLatin1Char(':')))
            return QFileInfo(file).fileName() + line.mid(file.size());
    }
    return line;
}

}  // namespace

// The job is moved into _job, so the body must read _job and not the parameter.
CheckDataPage::CheckDataPage(job::SharedJob job, bool review, QWidget* parent)
    : QWidget(parent), _job(std::move(job)) {
    setObjectName(QStringLiteral("CheckDataPage"));
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth);
    addTitle(bar, QStringLiteral("Check the data"), 22, QFont::Bold);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(12);
    QLabel* intro = theme::label(
        QStringLiteral("Some of the data will not read as it was most likely meant. Nothing "
                       "here stops the job: the reports read the data as described. Open a "
                       "group to see the files, lines and values."),
        15, QFont::Normal, kDarkGrey, body);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("findings"));
    list->setAccessibleName(QStringLiteral("Findings"));
    // addGroup appends to this layout, so it has to exist before the first group is added.
    _groups = new QVBoxLayout(list);
    _groups->setContentsMargins(0, 0, 0, 0);
    _groups->setSpacing(8);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Counts first: each kind of finding under its heading, the rows and files it concerns.
    std::map<job::FindingKind, QList<const job::Finding*>> byKind;
    // The map holds pointers into the job's findings, used only while the groups are built here.
    // Its ordering by kind also fixes the order of the groups, while findings within a kind keep
    // the job's order.
    for (const job::Finding& finding : _job->findings()) byKind[finding.kind].append(&finding);
    const QStringList& files = _job->rowPlaces().files();
    for (const auto& [kind, found] : byKind) {
        qsizetype rows = 0;
        QStringList inFiles;
        QStringList lines;
        for (const job::Finding* f : found) {
            rows += f->rows;
            // Several findings may concern one file, which must count once in the heading.
            if (!inFiles.contains(f->file)) inFiles.append(f->file);
            lines.append(shownLine(f->text, files));
        }
        const QString fileCount = counted(inFiles.size(), "file", "files");
        // For these two kinds the heading counts files only, even when their findings carry row
        // counts.
        const bool aboutFiles =
            kind == job::FindingKind::MonthFirstDates || kind == job::FindingKind::SameExportTwice;
        // Two findings of 2 and 3 rows in different files give "5 rows in 2 files"; with no rows
        // counted, just "2 files".
        const QString count = aboutFiles || rows == 0 ? fileCount
                                                      : counted(rows, "row", "rows") +
                                                            QStringLiteral(" in ") + fileCount;
        addGroup(count + QStringLiteral(" \u00B7 ") + job::findingTitle(kind), lines);
    }
    if (!_job->warnings().isEmpty()) {
        QStringList lines;
        for (const QString& warning : _job->warnings()) {
            const QString line = shownLine(warning, files);
            if (!lines.contains(line)) lines.append(line);  // a file given twice says it once
        }
        // Counted after duplicates are dropped, so the number agrees with the lines shown.
        addGroup(counted(lines.size(), "note", "notes") +
                     QStringLiteral(" \u00B7 How the files were read"),
                 lines);
    }
    // Takes up the spare height below the groups, so they stay together at the top. It has to come
    // after the last addGroup, which appends.
    _groups->addStretch(1);

    // "Back" is the title bar's arrow, as on every screen: to the files, or to the reports.
    if (!review) {
        // Only the first pass through the job gets a way forward; in review the keyboard focus
        // goes to the first group instead, if there is one.
        QPushButton* next =
            theme::button(QStringLiteral("Continue"), theme::kAccent, Qt::white, 16, 22, body);
        next->setFixedHeight(48);
        connect(next, &QPushButton::clicked, this, &CheckDataPage::continueToSiteDetails);
        column->addWidget(next);
        setMainButton(this, next);
        setFirstFocus(next);
    } else if (!_headers.isEmpty()) {
        setFirstFocus(_headers.front());
    }
}

void CheckDataPage::addGroup(const QString& heading, const QStringList& lines) {
    auto* header = new QToolButton;
    header->setText(heading);
    header->setAccessibleName(heading);
    // A button that opens and closes its group (not a check box, which a screen reader would
    // announce as a choice).
    header->setArrowType(Qt::RightArrow);
    header->setAccessibleDescription(QStringLiteral("Shows the lines of this group"));
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setFocusPolicy(Qt::StrongFocus);
    header->setCursor(Qt::PointingHandCursor);
    header->setFont(theme::font(16, QFont::DemiBold));
    header->setStyleSheet(
        QStringLiteral("QToolButton { text-align: left; border: none; border-radius: 10px; "
                       "background: rgba(0,0,0,13); padding: 10px 12px; color: #212121; }"
                       "QToolButton:focus { background: rgba(247,49,4,30); }"));
    // Created without a parent; adding it to _groups below hands it to the list widget.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(30, 2, 8, 8);
    layout->setSpacing(6);
    for (const QString& line : lines) {
        QLabel* label = theme::label(line, 14, QFont::Normal, kDarkGrey, body);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The lines can quote values from the data, so anything that looks like markup must appear
        // as typed.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    body->setVisible(false);
    // The index is taken before this header is appended, so it equals the position that header and
    // body are about to get. isHidden tells the body's own state, whereas isVisible would also be
    // false whenever a parent is not shown.
    connect(header, &QToolButton::clicked, this, [this, index = int(_headers.size())] {
        setGroupOpen(index, _bodies[index]->isHidden());
    });
    _groups->addWidget(header);
    _groups->addWidget(body);
    // Both lists must grow together, as setGroupOpen checks the index against _headers alone and
    // then uses it on _bodies.
    _headers.append(header);
    _bodies.append(body);
}

QStringList CheckDataPage::groupHeadings() const {
    QStringList headings;
    for (const QToolButton* header : _headers) headings.append(header->text());
    return headings;
}

// An index out of range is ignored. Arrow, spoken description and body change together, so what is
// announced matches what is shown.
void CheckDataPage::setGroupOpen(int index, bool open) {
    if (index < 0 || index >= _headers.size()) return;
    _headers[index]->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    _headers[index]->setAccessibleDescription(
        open ? QStringLiteral("Hides the lines of this group")
             : QStringLiteral("Shows the lines of this group"));
    _bodies[index]->setVisible(open);
}

void CheckDataPage::continueToSiteDetails() {
    // Passes on the same shared job, so the next page works with the rows already read.
    Navigator::of(this)->pushNamed(QStringLiteral("/site_details"), jobArgument(_job));
}

// Warnings alone do not bring up the page, though it lists them once it is open.
bool CheckDataPage::hasSomethingToSay(const job::Job& job) {
    return !job.findings().isEmpty();
}

// The rows must be read before they can be checked. Cancelling is tested again in between, so a
// job cancelled during the reading does not go on to the check.
void CheckDataPage::readAndCheck(job::Job& job, const CancelToken& cancel) {
    job.readRows(cancel);
    cancel.throwIfCancelled();
    // The check is told through this function which characters the installed fonts can print, so
    // it need not know the fonts itself.
    job.checkData([](char32_t c) { return layout::FontChoice::installed().printable(c); });
}

// Reads the findings, so it gives a meaningful answer only after readAndCheck has finished.
QString CheckDataPage::nextRoute(const job::Job& job) {
    return hasSomethingToSay(job) ? QStringLiteral("/check_data") : QStringLiteral("/site_details");
}

}  // namespace qr
