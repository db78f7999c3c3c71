// The converter window's run over every picture of a folder, as a user starts
// it: all sources selected, PNG chosen, Convert clicked; prints the run's time in
// milliseconds. The window writes into the folder it lists at start, so it
// runs in OUT with the sources listed from IN.
//
//     converter_run_bench IN OUT

#include "converter/converter_window.h"
#include "converter/file_lists.h"
#include "converter/full_slide.h"
#include "tests/support/offscreen_platform.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: converter_run_bench IN OUT\n");
        return 2;
    }
    pixmerge::test::PreferOffscreenPlatform();
    QApplication application(argc, argv);
    const QString sources = QDir(argv[1]).absolutePath();
    QDir::setCurrent(QDir(argv[2]).absolutePath());

    pixmerge::TFullSlide slide;
    pixmerge::TQEV_ImageConverter_Main window(nullptr, slide);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    auto* folders = window.findChild<pixmerge::TDirectoryListBox*>("DirectoryListBox1");
    auto* files = window.findChild<pixmerge::TFileListBox*>("FileListBox1");
    folders->SetDirectory(sources);
    if (!QTest::qWaitFor([&] { return files->count() > 0; })) return 1;
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    files->selectAll();
    QTest::mouseClick(window.findChild<pixmerge::TRadioGroup*>("lmd_rgConvertTo")->Button(3), Qt::LeftButton);

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.findChild<QAbstractButton*>("ahm_btnConvert"), Qt::LeftButton);
    // The run goes on while the window answers; it is over when the window says so.
    if (!QTest::qWaitFor([&] { return !window.Converting(); }, 3600 * 1000)) return 1;
    std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
    return QDir(".").entryList({"*.PNG"}, QDir::Files).size() == files->count() ? 0 : 1;
}
