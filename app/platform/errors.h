#pragma once

#include <QString>
#include <stdexcept>

namespace qr {

/// The one error type of the core and report layers. It carries the file concerned (may be
/// empty) and what went wrong; `what()` gives "file: problem" for a one-line message.
class Error : public std::runtime_error {
public:
    Error(QString file, QString problem);

    const QString& file() const { return _file; }
    const QString& problem() const { return _problem; }
    /// The message for a user: "file: problem", or just the problem when no file is known.
    QString message() const;

    /// Adds context (for example a line number) in front of the problem, keeping the file.
    Error withContext(const QString& context) const;

private:
    QString _file;
    QString _problem;
};

}  // namespace qr
