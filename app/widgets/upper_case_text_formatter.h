#pragma once

#include <QValidator>

namespace qr {

/// Makes every edit of a field upper case as it is typed or pasted, so the user sees the form
/// in which locations are written. The cursor stays where the edit left it; nothing else is
/// filtered, any character may be typed.
class UpperCaseTextFormatter : public QValidator {
    Q_OBJECT
public:
    explicit UpperCaseTextFormatter(QObject* parent = nullptr) : QValidator(parent) {}
    /// Replaces `input` by its upper-case form; always acceptable.
    State validate(QString& input, int& pos) const override;
};

}  // namespace qr
