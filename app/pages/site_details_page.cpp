/*
 * Collects the details of the tested site and starts the reading of the job's CSV. The fields are
 * filled from the key-value store, and from then on each change is written back at once, so there
 * is no separate save step. next reads the rows in the background with _reading as its guard, then
 * opens the location editor and hands the same job on. resizeEvent fits the logo and the field
 * spacing to the window's height.
 */
#include "pages/site_details_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/records/site_details.h"
#include "pages/route_arguments.h"
#include "platform/errors.h"
#include "platform/key_value_store.h"
#include "widgets/assets.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/centred_page.h"
#include "widgets/main_button.h"
#include "widgets/navigator.h"
#include "widgets/text_field.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

constexpr int kMaxBodyWidth = 650;
constexpr int kTitleBarHeight = 56;

}  // namespace

SiteDetailsPage::SiteDetailsPage(job::SharedJob job, QWidget* parent)
    : QWidget(parent), _job(std::move(job)) {
    setObjectName(QStringLiteral("SiteDetailsPage"));
    // Scrolls when the window is made smaller than the form.
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth, /*scrolls=*/true);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(10);
    _logo = new QLabel(body);
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setAccessibleName(QStringLiteral("Quorvane Reports logo"));
    column->addWidget(_logo);
    QLabel* heading =
        theme::label(QStringLiteral("Site Details"), 22, QFont::DemiBold, Qt::black, body);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addWidget(
        theme::label(QStringLiteral("Enter Site Information"), 17, QFont::Bold, Qt::black, body));
    // Must exist before the first _field call, which adds its field to this layout.
    _fields = new QVBoxLayout;
    _siteName = _field(QStringLiteral("Site Name"), SiteDetails::kSiteNameKey);
    _address = _field(QStringLiteral("Full Address"), SiteDetails::kAddressKey);
    _phone = _field(QStringLiteral("Phone Number"), SiteDetails::kPhoneKey);
    _email = _field(QStringLiteral("Email"), SiteDetails::kEmailKey);
    column->addLayout(_fields);
    column->addStretch(1);
    _next = theme::button(QStringLiteral("Next"), theme::kAccent, Qt::white, 18, 12);
    _next->setFixedHeight(50);
    addButtonSpinner(_next);
    connect(_next, &QPushButton::clicked, this, &SiteDetailsPage::next);
    column->addWidget(_next);
    setMainButton(this, _next);
    setFirstFocus(_siteName->edit());
    // Comes after the four fields are made, since it goes through all of them.
    _loadLastUsedDetails();
}

QLineEdit* SiteDetailsPage::siteNameField() const {
    return _siteName->edit();
}
QLineEdit* SiteDetailsPage::addressField() const {
    return _address->edit();
}
QLineEdit* SiteDetailsPage::phoneField() const {
    return _phone->edit();
}
QLineEdit* SiteDetailsPage::emailField() const {
    return _email->edit();
}

TextField* SiteDetailsPage::_field(const QString& label, const QString& key) {
    auto* field = new TextField(label, this);
    // The store key travels with the widget, so _loadLastUsedDetails can pair each field with its
    // entry in one loop.
    field->setProperty("storeKey", key);
    _fields->addWidget(field);
    return field;
}

void SiteDetailsPage::_loadLastUsedDetails() {
    auto store = platform::KeyValueStore::shared();
    for (TextField* field : {_siteName, _address, _phone, _email}) {
        QString key = field->property("storeKey").toString();
        // A detail that was never stored leaves its field empty.
        field->edit()->setText(store->get(key).value_or(QString()));
        // Connected after filling: showing the stored text is no change and writes nothing.
        connect(field->edit(), &QLineEdit::textChanged, this,
                [this, key](const QString& text) { _saveField(key, text); });
    }
    // The window's title names the job's site from here on, as it is typed.
    setTitleDetail(this, _siteName->edit()->text());
    connect(_siteName->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { setTitleDetail(this, text); });
}

// Runs on each change of the text, so a failed write is only reported and typing goes on.
void SiteDetailsPage::_saveField(const QString& key, const QString& value) {
    try {
        platform::KeyValueStore::shared()->set(key, value);
    } catch (const Error& error) {
        showMessage(this, QStringLiteral("Could not remember the site details. ") + error.message(),
                    MessageBar::Kind::Error);
    }
}

void SiteDetailsPage::next() {
    // A second click during the reading is ignored, so the same job is not read twice at once.
    if (_job->mergedPath().isEmpty() || _reading) return;
    _reading = true;
    // Reading a large export takes a moment: the button says so from the click on.
    setButtonBusy(_next, true);
    // Marks where this reading's warnings begin. With 2 beforehand and 3 afterwards, mid(2) yields
    // just the new one, and older warnings are not shown again.
    const qsizetype warningsBefore = _job->warnings().size();
    runInBackground<bool>(
        this,
        [job = _job](const CancelToken& cancel) {
            job->readRows(cancel);
            return true;
        },
        [this, warningsBefore](TaskOutcome<bool> outcome) {
            _reading = false;
            setButtonBusy(_next, false);
            // A cancelled reading is no failure, so the button is freed and nothing is said.
            if (outcome.cancelled) return;
            if (!outcome.ok()) {
                showMessage(this, QStringLiteral("Could not read the CSV file. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            // The user may have moved to another screen during the reading; opening the editor
            // then would interrupt what they are doing.
            if (!isShownScreen(this)) return;
            Navigator::of(this)->pushNamed(QStringLiteral("/location_editor"), jobArgument(_job));
            // What the reading found to say (a job without data rows) stays in view.
            const QStringList found = _job->warnings().mid(warningsBefore);
            if (!found.isEmpty()) {
                showMessage(this, found.join(QLatin1Char('\n')), MessageBar::Kind::Warning);
            }
        });
}

void SiteDetailsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int available = height() - kTitleBarHeight;
    // The steps apply to the height below the title bar. A window 780 high leaves 724, which gives
    // a logo of 120 and a spacing of 18; one 700 high leaves 644, for 100 and 12.
    int logo = available >= 760   ? 140
               : available >= 700 ? 120
               : available >= 640 ? 100
               : available >= 600 ? 85
                                  : 70;
    // The picture is made again only when the height moves to another step, not on each event
    // while the window is dragged.
    if (_logo->height() != logo) {
        _logo->setFixedHeight(logo);
        _logo->setPixmap(assets::pictureOfHeight(assets::kLogo, logo));
    }
    _fields->setSpacing(available >= 700 ? 18 : 12);
}

}  // namespace qr
