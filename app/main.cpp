// qev-pixmerge: the desktop program.

#include "app/application.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
    pixmerge::TPixmergeApplication application(argc, argv);
    pixmerge::TQEV_Pixmerge_Main window;
    window.show();
    return QApplication::exec();
}
