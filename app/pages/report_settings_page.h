#pragma once

#include <QByteArray>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qr {

class TextField;

/// Where the user keeps the testing company's name, e-mail address, phone number and logo,
/// which every report prints. Loads the stored values on entry; "Save" stores them and the
/// logo file and closes; the back arrow closes without storing.
class ReportSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportSettingsPage(QWidget* parent = nullptr);

    QLineEdit* companyField() const;
    QLineEdit* emailField() const;
    QLineEdit* phoneField() const;
    /// The logo the screen shows and will store, or nothing.
    const std::optional<QByteArray>& logoBytes() const { return _logoBytes; }

    /// Lets the user choose an image of a format the reports can print; once its bytes are
    /// found to be such an image, they replace the shown logo (not stored yet). A file that
    /// is not is refused with a message naming it and why, and the logo stays as it was.
    void pickLogo();
    /// True while a chosen logo is being checked.
    bool isCheckingLogo() const { return _checkingLogo; }
    /// The image formats (file name extensions) the reports can print, as offered by the
    /// file dialog.
    static QStringList printableLogoFormats();
    /// Stores the trimmed texts and the logo bytes, confirms, and closes. On failure the
    /// screen stays open and says what could not be saved. While a chosen logo is still being
    /// checked, Save shows it is busy and saves once the logo is found printable; a logo found
    /// not to be is reported and the screen stays, nothing stored.
    void save();
    /// True while Save waits for the chosen logo's check.
    bool isSaveWaiting() const { return _saveWhenChecked; }
    /// True when a field or the logo differs from what is stored, or a chosen logo is still
    /// being checked.
    bool hasUnsavedChanges() const;
    /// Asked before the screen is left or the window closes: with unsaved changes, "Discard
    /// changes?"; true when it may go.
    bool mayDiscard();

private:
    // What the screen was loaded with, to tell an edit from what is stored.
    struct Stored {
        QString company, email, phone;
        std::optional<QByteArray> logo;
    };

    void _load();
    TextField* _field(const QString& label);
    QWidget* buildLogoBox();
    void showLogo();
    void store();

    TextField* _company;
    TextField* _email;
    TextField* _phone;
    std::optional<QByteArray> _logoBytes;
    Stored _stored;
    bool _saved = false;
    bool _checkingLogo = false;
    bool _saveWhenChecked = false;
    QPushButton* _saveButton = nullptr;
    QPushButton* _logoBox = nullptr;
    QLabel* _logoImage = nullptr;
    QWidget* _logoPlaceholder = nullptr;
};

}  // namespace qr
