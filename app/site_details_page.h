#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qr {

class TextField;

/// The second step of a job: the details of the tested site, filled in from the last job and
/// stored as they are typed; "Next" reads the job's CSV and opens the location editor.
class SiteDetailsPage : public QWidget {
    Q_OBJECT
public:
    /// The screen for the job's CSV files; only the first is read.
    explicit SiteDetailsPage(const QStringList& paths, QWidget* parent = nullptr);

    const QStringList& paths() const { return _paths; }
    QLineEdit* siteNameController() const;
    QLineEdit* addressController() const;
    QLineEdit* phoneController() const;
    QLineEdit* emailController() const;

    /// Reads the first CSV off the interface thread and, if this screen is still shown then,
    /// opens the location editor with its rows. Nothing happens for an empty list of paths;
    /// a file that cannot be read is reported at the bottom of the screen.
    void next();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _loadLastUsedDetails();
    TextField* _field(const QString& label, const QString& key);
    void _saveField(const QString& key, const QString& value);

    QStringList _paths;
    bool _reading = false;
    QLabel* _logo;
    QVBoxLayout* _fields;
    TextField* _siteName;
    TextField* _address;
    TextField* _phone;
    TextField* _email;
};

}  // namespace qr
