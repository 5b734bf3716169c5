#pragma once

#include <QWidget>

#include "core/job/job.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qr {

class TextField;

/// The second step of a job: the details of the tested site, filled in from the last job and
/// stored as they are typed; "Next" reads the job's CSV and opens the location editor.
class SiteDetailsPage : public QWidget {
    Q_OBJECT
public:
    /// The screen for `job`, whose exports have been merged.
    explicit SiteDetailsPage(job::SharedJob job, QWidget* parent = nullptr);

    const job::SharedJob& job() const { return _job; }
    QLineEdit* siteNameField() const;
    QLineEdit* addressField() const;
    QLineEdit* phoneField() const;
    QLineEdit* emailField() const;

    /// Reads the job's merged export off the interface thread (once: a job read already keeps
    /// its rows and location edits) and, if this screen is still shown then, opens the
    /// location editor with its rows; the button turns a spinner meanwhile. Nothing happens
    /// for a job without a merged export; a file that cannot be read is reported at the
    /// bottom of the screen.
    void next();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _loadLastUsedDetails();
    TextField* _field(const QString& label, const QString& key);
    void _saveField(const QString& key, const QString& value);

    job::SharedJob _job;
    bool _reading = false;
    QPushButton* _next;
    QLabel* _logo;
    QVBoxLayout* _fields;
    TextField* _siteName;
    TextField* _address;
    TextField* _phone;
    TextField* _email;
};

}  // namespace qr
