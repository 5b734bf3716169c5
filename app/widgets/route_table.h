#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace qr {

/// Builds a screen from the one argument its route was opened with; returns null when the
/// argument does not fit, and the table then shows the fallback screen instead.
using RouteBuilder = std::function<QWidget*(const QVariant& argument)>;

/// Named routes, the only way screens hand data to one another by name.
class RouteTable {
public:
    /// Adds (or replaces) the route `name`.
    void add(const QString& name, RouteBuilder builder);
    bool contains(const QString& name) const { return _builders.contains(name); }
    /// The screen of `name` built from `argument`, the fallback screen when the builder
    /// refuses the argument, or null for an unknown name.
    QWidget* build(const QString& name, const QVariant& argument) const;

private:
    QHash<QString, RouteBuilder> _builders;
};

/// The screen shown when a route's argument does not fit.
QWidget* makeInvalidArgumentsPage();

}  // namespace qr
