#include <QApplication>
#include <cstdio>

#include "module.h"

// The window arrives with the screens; until then the host only proves the module links.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::printf("quorvane_reports %s: the window is not built yet.\n", qr::moduleVersion());
    return 0;
}
