/*
 * Runs a modal question box with two custom buttons and blocks until it is answered.
 */
#include "widgets/confirm.h"

#include <QMessageBox>
#include <QPushButton>

namespace qr {

bool askToConfirm(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                  const QString& no) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("confirm"));
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    yesButton->setAccessibleName(yes);
    noButton->setAccessibleName(no);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    // Comparing with the accept button makes each other way of closing the box count as a refusal;
    // the box owns both buttons, so the pointers are still valid here.
    return box.clickedButton() == yesButton;
}

}  // namespace qr
