#pragma once

#include <QStringList>
#include <QWidget>

namespace qr {

/// A plain screen standing in for one that is not built yet: a back arrow, a heading and a
/// few lines showing what the screen was opened with, so the road through the program can be
/// followed and tested end to end.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString& objectName, const QString& heading, const QStringList& lines,
                    QWidget* parent = nullptr);
    /// The lines shown under the heading.
    const QStringList& lines() const { return _lines; }

private:
    QStringList _lines;
};

}  // namespace qr
