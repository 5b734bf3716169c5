/*
 * Stacks a title bar over a width-limited column, and returns the pieces for the caller to fill.
 * The column sits either directly on the page or on a canvas inside a scroll area.
 */
#include "widgets/centred_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

CentredPage buildCentredPage(QWidget* page, int maxBodyWidth, bool scrolls) {
    theme::whitePage(page);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new TitleBar(QString(), theme::kAccent, page);
    outer->addWidget(bar);

    QWidget* canvas = page;
    QScrollArea* scroll = nullptr;
    if (scrolls) {
        scroll = new QScrollArea(page);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);
        // Has no parent until setWidget() below hands it to the scroll area.
        canvas = new QWidget;
        theme::whitePage(canvas);
    }
    auto* body = new QWidget(canvas);
    body->setMaximumWidth(maxBodyWidth);
    auto* column = new QVBoxLayout(body);
    // The body takes the width up to its maximum, centred, and all the height.
    auto* centring = scrolls ? new QHBoxLayout(canvas) : new QHBoxLayout;
    centring->addStretch(1);
    // With a maximum of 600 in a width of 1000, the body stops at 600 and the equal stretches take
    // 200 each.
    centring->addWidget(body, 100);
    centring->addStretch(1);
    if (scroll) {
        scroll->setWidget(canvas);
        outer->addWidget(scroll, 1);
    } else {
        outer->addLayout(centring, 1);
    }
    return {bar, body, column};
}

}  // namespace qr
