/*
 * Edits the company name, e-mail address, phone number and logo, keeping the texts in the shared
 * key-value store and the logo as a file. The constructor builds the form; _load fills it once the
 * event loop runs and takes the snapshot that hasUnsavedChanges compares against. pickLogo decodes
 * a chosen image in the background before it replaces the shown one. save goes straight to store,
 * unless such a check is running: then it only sets _saveWhenChecked, and the end of the check
 * calls store if the image is good.
 */
#include "pages/report_settings_page.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "core/records/report_settings.h"
#include "core/text_rules.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"
#include "reports/layout/image_block.h"
#include "widgets/assets.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/centred_page.h"
#include "widgets/confirm.h"
#include "widgets/file_dialogs.h"
#include "widgets/icons.h"
#include "widgets/main_button.h"
#include "widgets/navigator.h"
#include "widgets/text_field.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {
constexpr int kMaxBodyWidth = 620;
constexpr int kLogoBoxHeight = 120;
// The picture's 90 pixels leave 30 of the box's 120 for its border and the layout's margins.
constexpr int kLogoImageHeight = 90;
}  // namespace

ReportSettingsPage::ReportSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportSettingsPage"));
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth, /*scrolls=*/true);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(14);

    auto* logo = new QLabel(body);
    logo->setPixmap(assets::pictureOfHeight(assets::kLogo, 110));
    logo->setAlignment(Qt::AlignCenter);
    logo->setAccessibleName(QStringLiteral("Quorvane Reports logo"));
    column->addWidget(logo);
    QLabel* heading =
        theme::label(QStringLiteral("Report Settings"), 18, QFont::DemiBold, Qt::black, body);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addWidget(
        theme::label(QStringLiteral("Your Company Logo"), 14, QFont::Bold, Qt::black, body));
    column->addWidget(buildLogoBox());
    column->addWidget(
        theme::label(QStringLiteral("Your Company Details"), 14, QFont::Bold, Qt::black, body));
    _company = _field(QStringLiteral("Company Name"));
    _email = _field(QStringLiteral("Email Address"));
    _phone = _field(QStringLiteral("Phone Number"));
    for (TextField* field : {_company, _email, _phone}) column->addWidget(field);
    column->addSpacing(8);
    _saveButton = theme::button(QStringLiteral("Save"), theme::kAccent, Qt::white, 16, 10);
    _saveButton->setFixedHeight(46);
    addButtonSpinner(_saveButton);
    connect(_saveButton, &QPushButton::clicked, this, &ReportSettingsPage::save);
    column->addWidget(_saveButton);
    column->addStretch();
    setMainButton(this, _saveButton);
    setFirstFocus(_company->edit());
    // Leaving the screen and closing the window ask the same question, so neither way out drops
    // edits without the user's word.
    setLeaveCheck(this, [this] { return mayDiscard(); });
    setCloseCheck(this, [this] { return mayDiscard(); });
    // Loaded once the screen is on the stack, so a failure can be shown on it.
    QTimer::singleShot(0, this, &ReportSettingsPage::_load);
}

QLineEdit* ReportSettingsPage::companyField() const {
    return _company->edit();
}
QLineEdit* ReportSettingsPage::emailField() const {
    return _email->edit();
}
QLineEdit* ReportSettingsPage::phoneField() const {
    return _phone->edit();
}

TextField* ReportSettingsPage::_field(const QString& label) {
    return new TextField(label, this);
}

QWidget* ReportSettingsPage::buildLogoBox() {
    // Has no parent until the constructor adds the returned box to its column.
    _logoBox = new QPushButton;
    _logoBox->setObjectName(QStringLiteral("logoBox"));
    _logoBox->setFixedHeight(kLogoBoxHeight);
    _logoBox->setCursor(Qt::PointingHandCursor);
    // The selectors match the object name set above, so the style stays with this box and does not
    // reach other buttons. The thicker border marks keyboard focus.
    _logoBox->setStyleSheet(QStringLiteral(
        "QPushButton#logoBox { background: rgba(0,0,0,8); border: 1px solid rgba(0,0,0,30); "
        "border-radius: 12px; } QPushButton#logoBox:focus { border: 2px solid #F73104; }"));
    auto* layout = new QVBoxLayout(_logoBox);
    _logoImage = new QLabel(_logoBox);
    _logoImage->setAlignment(Qt::AlignCenter);
    // Mouse events go to the button as if the picture were not there; the placeholder below is
    // treated the same way.
    _logoImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_logoImage);
    _logoPlaceholder = new QWidget(_logoBox);
    _logoPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* placeholder = new QVBoxLayout(_logoPlaceholder);
    auto* icon = new QLabel(_logoPlaceholder);
    icon->setPixmap(icons::addPhoto(theme::kAccent, 32));
    icon->setAlignment(Qt::AlignCenter);
    placeholder->addWidget(icon);
    QLabel* text = theme::label(QStringLiteral("Tap to upload logo"), 13, QFont::Normal,
                                theme::kAccent, _logoPlaceholder);
    text->setAlignment(Qt::AlignCenter);
    text->setAccessibleName(QString());  // the box itself carries the name
    placeholder->addWidget(text);
    layout->addWidget(_logoPlaceholder);
    connect(_logoBox, &QPushButton::clicked, this, &ReportSettingsPage::pickLogo);
    // Both child widgets must exist by now, since showLogo switches between them. No bytes are
    // loaded yet, so the box starts with the placeholder.
    showLogo();
    return _logoBox;
}

// Brings the box in line with _logoBytes, so it has to be called after each change of them.
// Without bytes the placeholder shows, with bytes that decode the picture, and with bytes that do
// not a text in its place.
void ReportSettingsPage::showLogo() {
    QImage image;
    if (_logoBytes) image = QImage::fromData(*_logoBytes);
    _logoPlaceholder->setVisible(!_logoBytes);
    _logoImage->setVisible(_logoBytes.has_value());
    if (!image.isNull()) {
        // Scaled in device pixels and then marked with the ratio, so the logo stays sharp on dense
        // screens. At ratio 2 the limit is 1200 x 180: a 400 x 200 logo becomes 360 x 180 pixels
        // and takes up 180 x 90 on screen.
        qreal ratio = devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(image.scaled(
            QSize(600, kLogoImageHeight) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        _logoImage->setPixmap(pixmap);
    } else if (_logoBytes) {
        // Only a logo stored by an earlier version can be so: a picked one is checked first.
        _logoImage->setText(QStringLiteral("The stored logo cannot be printed; choose another."));
    }
    QString name = _logoBytes ? QStringLiteral("Company logo, click to change")
                              : QStringLiteral("Tap to upload logo");
    _logoBox->setAccessibleName(name);
}

void ReportSettingsPage::_load() {
    try {
        // Loads everything before a field is touched, so a failure here leaves the fields, the
        // logo and _stored as they were.
        ReportSettings stored = ReportSettings::load();
        companyField()->setText(stored.companyName);
        emailField()->setText(stored.emailAddress);
        phoneField()->setText(stored.phoneNumber);
        _logoBytes = std::move(stored.logoBytes);
        // Read back from the fields, so that later comparisons set widget text against widget
        // text. The logo comes from _logoBytes because the loaded value has just been moved out.
        _stored = {companyField()->text(), emailField()->text(), phoneField()->text(), _logoBytes};
        showLogo();
    } catch (const Error& error) {
        showMessage(this, QStringLiteral("Could not load the settings. ") + error.message(),
                    MessageBar::Kind::Error);
    }
}

QStringList ReportSettingsPage::printableLogoFormats() {
    // The reports decode logos with Qt's image readers, so what they read is what prints.
    QStringList formats;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        formats.append(QString::fromLatin1(format).toLower());
    }
    return formats;
}

void ReportSettingsPage::pickLogo() {
    // One check at a time: with two running, the one to finish last would decide the logo,
    // whichever was picked last.
    if (_checkingLogo) return;
    std::optional<platform::PickedFile> picked;
    try {
        picked = platform::pickLogo(this, printableLogoFormats());
    } catch (const Error& error) {
        showMessage(this, QStringLiteral("Could not read the logo. ") + error.message(),
                    MessageBar::Kind::Error);
        return;
    }
    // The dialog was closed without a choice, so the shown logo stays.
    if (!picked) return;
    // A logo the reports cannot print is refused now, not when the next report fails.
    _checkingLogo = true;
    runInBackground<QByteArray>(
        this,
        [picked = *picked] {
            try {
                // Decoded only to see whether it throws. The image is dropped and the file's
                // original bytes are what gets shown and stored.
                layout::decodeImage(picked.bytes);
            } catch (const Error& error) {
                // Thrown again with the picked path, so that the message names the user's file.
                throw Error(picked.path, error.problem());
            }
            return picked.bytes;
        },
        [this](TaskOutcome<QByteArray> outcome) {
            _checkingLogo = false;
            // Reads and clears the waiting save in one step, before the outcome is looked at. Left
            // set after a refused logo, it would make save() return at once from then on.
            const bool saveNow = std::exchange(_saveWhenChecked, false);
            if (saveNow) setButtonBusy(_saveButton, false);
            if (!outcome.ok()) {
                // Save pressed meanwhile stores nothing: the user sees why and picks again.
                showMessage(this, QStringLiteral("This logo cannot be printed. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            _logoBytes = std::move(outcome.value);
            showLogo();
            // Comes after _logoBytes is replaced, because store writes whatever it holds.
            if (saveNow) store();
        });
}

void ReportSettingsPage::save() {
    // A save is already waiting for the check, so further presses add nothing.
    if (_saveWhenChecked) return;
    if (_checkingLogo) {
        // Saving now would store the logo shown before the pick and drop the one chosen.
        _saveWhenChecked = true;
        setButtonBusy(_saveButton, true);
        return;
    }
    store();
}

// Writes the three texts and then the logo, stopping at the first failure. In that case the page
// stays open and _saved is not set, so the edits still count as unsaved.
void ReportSettingsPage::store() {
    try {
        auto store = platform::KeyValueStore::shared();
        store->set(ReportSettings::kCompanyNameKey, text::trimmed(companyField()->text()));
        store->set(ReportSettings::kEmailAddressKey, text::trimmed(emailField()->text()));
        store->set(ReportSettings::kPhoneNumberKey, text::trimmed(phoneField()->text()));
        // Without a logo the file is left alone.
        if (_logoBytes) fileio::writeAtomically(ReportSettings::logoPath(), *_logoBytes);
    } catch (const Error& error) {
        showMessage(this, QStringLiteral("Could not save the settings. ") + error.message(),
                    MessageBar::Kind::Error);
        return;
    }
    // Set before the page closes: _stored still holds the old values, and without this flag
    // mayDiscard would ask about changes that have just been saved.
    _saved = true;
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    navigator->showMessage(QStringLiteral("Settings saved"));
    navigator->pop();
}

// Texts are compared as typed, not trimmed: a space added after a loaded "Acme" counts as a
// change, although store would trim it away.
bool ReportSettingsPage::hasUnsavedChanges() const {
    if (_saved) return false;
    // A logo still being checked is a pick the user made, as good as shown.
    return _checkingLogo || companyField()->text() != _stored.company ||
           emailField()->text() != _stored.email || phoneField()->text() != _stored.phone ||
           _logoBytes != _stored.logo;
}

bool ReportSettingsPage::mayDiscard() {
    if (!hasUnsavedChanges()) return true;
    return askToConfirm(this, QStringLiteral("Discard changes?"),
                        QStringLiteral("The company details or the logo were changed and not "
                                       "saved. Discard the changes?"),
                        QStringLiteral("Discard"), QStringLiteral("Keep editing"));
}

}  // namespace qr
