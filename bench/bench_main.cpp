/*
 * Runs every registered benchmark through the ratio-reporting entry point.
 */
#include "ratio_reporter.h"

int main(int argc, char** argv) {
    return pixmerge::bench::RunWithRatios(argc, argv);
}
