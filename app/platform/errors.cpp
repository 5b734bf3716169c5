/*
 * Builds the one-line text once, at construction, so what() and message() give the same words.
 */
#include "platform/errors.h"

namespace qr {

namespace {
std::string compose(const QString& file, const QString& problem) {
    if (file.isEmpty()) return problem.toStdString();
    return (file + QStringLiteral(": ") + problem).toStdString();
}
}  // namespace

// The base is initialised before the members, so compose reads both texts before they are moved
// from.
Error::Error(QString file, QString problem)
    : std::runtime_error(compose(file, problem)),
      _file(std::move(file)),
      _problem(std::move(problem)) {}

QString Error::message() const {
    return QString::fromStdString(what());
}

Error Error::withContext(const QString& context) const {
    return Error(_file, context + QStringLiteral(": ") + _problem);
}

}  // namespace qr
