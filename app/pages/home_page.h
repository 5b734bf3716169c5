#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qr {

/// The first screen: the brand, and the two ways in, a new report job and the company's report
/// settings. It keeps no state; its layout follows the window's width only.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

    /// Wider than this, the screen uses its larger logo, buttons and text.
    static constexpr int kWideAbove = 1400;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout(bool wide);
    void openCsvPicker();
    void openReportSettings();

    bool _wide = false;
    QLabel* _logo;
    QPushButton* _create;
    QPushButton* _settings;
};

}  // namespace qr
