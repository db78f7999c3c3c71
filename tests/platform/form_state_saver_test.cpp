// When a window's settings are written: on every close, while the window still
// shows, and at destruction only when it was never closed; a failed write is
// shown in an error box and the window closes all the same.

#include "platform/form_state_saver.h"

#include "platform/dialogs.h"
#include "tests/support/answering_dialogs.h"
#include "tests/support/suite_application.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

namespace pixmerge {
namespace {

// Every test in this suite gets one application shared across the suite and its own recording
// dialogs. Each message box shown lands in dialogs.messages, where the tests read it back.
class FormStateSaverTest : public testing::Test {
protected:
    // The application is made once before the suite's first test and reset after its last, so each
    // QWidget the tests build has one to live in.
    static void SetUpTestSuite() { application = test::SuiteApplication(); }
    static void TearDownTestSuite() { application.reset(); }

    static inline std::unique_ptr<QApplication> application;
    TAnsweringDialogs dialogs;
    // Members are built in declaration order, so dialogs exists before the override that refers to
    // it, and it is destroyed after the override.
    TDialogsOverride override_{dialogs};
};

TEST_F(FormStateSaverTest, SavesOnEachCloseWhileShownAndAtDestructionOnlyWhenNeverClosed) {
    struct TCase {
        const char* name;
        int closes;
        int saves;
    };
    // The fields are closes made while the window is shown, then saves expected. For example, 0
    // closes gives 1 save (at destruction), 1 gives 1, and 2 gives 2. So once a window has been
    // closed, destruction adds no save.
    const TCase cases[] = {{"never closed", 0, 1}, {"closed once", 1, 1}, {"closed twice", 2, 2}};
    for (const TCase& c : cases) {
        std::vector<bool> shownAtSave;
        {
            QWidget window;
            // The callback records whether the window was visible at each save. This tells a save
            // made during close, while the window is still shown, from the one made at
            // destruction.
            const TFormStateSaver saver(window, [&] { shownAtSave.push_back(window.isVisible()); });
            for (int i = 0; i < c.closes; ++i) {
                window.show();
                EXPECT_TRUE(window.close()) << c.name;
                EXPECT_FALSE(window.isVisible()) << c.name;
            }
        }
        // Counted after the inner scope ends, so a save made by the saver's destructor is
        // included.
        EXPECT_EQ(int(shownAtSave.size()), c.saves) << c.name;
        if (c.closes > 0) {
            // Every save made by a close saw the window still visible.
            EXPECT_EQ(shownAtSave, std::vector<bool>(std::size_t(c.closes), true)) << c.name;
        }
    }
}

TEST_F(FormStateSaverTest, AFailedSaveIsShownInAnErrorBoxAndTheWindowClosesOnce) {
    int attempts = 0;
    {
        QWidget window;
        const TFormStateSaver saver(window, [&] {
            ++attempts;
            // The throw happens on every attempt. attempts staying at 1 after destruction shows
            // that a close whose save failed still counts as a close, so destruction does not try
            // again.
            throw std::runtime_error("Cannot write the settings file.");
        });
        window.show();
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(attempts, 1);
    // The exception's what() text becomes the box text, shown once under the program's caption
    // with the critical icon.
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(dialogs.messages[0].caption, "QEV Pixmerge");
    EXPECT_EQ(dialogs.messages[0].text, "Cannot write the settings file.");
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace pixmerge
