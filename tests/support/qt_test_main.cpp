/*
 * Runs the program's tests with a plain QApplication as the application object.
 */
#include "tests/support/qt_tests.h"

int main(int argc, char** argv) {
    return pixmerge::test::RunQtTests(argc, argv);
}
