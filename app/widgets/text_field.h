#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

namespace qr {

/// A single-line text field with its label on the field's upper border, the way the screens
/// show their form fields; the field turns the accent colour while it has focus. The line
/// edit's accessible name is the label.
class TextField : public QFrame {
    Q_OBJECT
public:
    TextField(const QString& label, QWidget* parent = nullptr);
    QLineEdit* edit() const { return _edit; }
    QString label() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle(bool focused);

    QLabel* _label;
    QLineEdit* _edit;
};

}  // namespace qr
