// The kit's event rule for check boxes and selectors: a user's click runs the
// operation as a click and as a change, a change from code runs it once, and
// a change with the signals blocked not at all. Shadow buttons: captions that
// fit, reached by Tab, and drawn differently when hovered, pressed or focused.

#include "widgets/controls.h"

#include <gtest/gtest.h>

#include <QSignalBlocker>
#include <QTest>

#include <QImage>
#include <memory>
#include <utility>
#include <vector>

namespace pixmerge {
namespace {

class TCounter : public QObject {
public:
    void Count() { ++runs; }
    int runs = 0;
};

TEST(ClickAndChange, AUserClickRunsTwiceCodeOnceBlockedNever) {
    QWidget parent;
    TCounter boxRuns, selectorRuns;
    QCheckBox* box = CheckBox(&parent, "box", "Box ", QRect(0, 0, 80, 20));
    QComboBox* selector = Selector(&parent, "selector", {"One", "Two", "Three"}, QRect(0, 30, 100, 22));
    ConnectClickAndChange(box, &boxRuns, &TCounter::Count);
    ConnectClickAndChange(selector, &selectorRuns, &TCounter::Count);
    parent.show();

    box->click();
    emit selector->activated(1);
    selector->setCurrentIndex(1);
    EXPECT_EQ(boxRuns.runs, 2);
    EXPECT_EQ(selectorRuns.runs, 2);

    box->setChecked(false);
    selector->setCurrentIndex(2);
    EXPECT_EQ(boxRuns.runs, 3);
    EXPECT_EQ(selectorRuns.runs, 3);

    const QSignalBlocker blockBox(box), blockSelector(selector);
    box->setChecked(true);
    selector->setCurrentIndex(0);
    EXPECT_EQ(boxRuns.runs, 3);
    EXPECT_EQ(selectorRuns.runs, 3);
}

TEST(ShadowButton, EveryCaptionFitsAndAWideOneGrowsEvenlyAboutItsCentre) {
    QWidget parent;
    const std::pair<const char*, QRect> designs[] = {
        {"Blend Images", QRect(11, 5, 116, 26)},
        {"Wrap Back Into Main Image", QRect(281, 455, 150, 26)},
    };
    for (const auto& [caption, designed] : designs) {
        TShadowButton* button = ShadowButton(&parent, "button", caption, designed);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), button->ContentRect().width()) << caption;
        EXPECT_EQ(button->geometry().center(), designed.center()) << caption;
        EXPECT_EQ(button->geometry().top(), designed.top()) << caption;
        EXPECT_EQ(button->height(), designed.height()) << caption;
    }
}

TEST(ShadowButton, TabReachesItAndEveryStateLooksDifferent) {
    QWidget window;
    window.resize(200, 100);
    QCheckBox* before = CheckBox(&window, "before", "Before ", QRect(0, 0, 80, 20));
    TShadowButton* button = ShadowButton(&window, "button", "Blend Images", QRect(10, 40, 116, 26));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseMove(&window, QPoint(190, 90));

    std::vector<QImage> looks{button->grab().toImage()};
    QTest::mouseMove(button, button->rect().center());
    looks.push_back(button->grab().toImage());
    button->setDown(true);
    looks.push_back(button->grab().toImage());
    button->setDown(false);
    QTest::mouseMove(&window, QPoint(190, 90));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    looks.push_back(button->grab().toImage());

    const char* names[] = {"normal", "hovered", "pressed", "focused"};
    for (std::size_t i = 0; i < looks.size(); ++i)
        for (std::size_t j = i + 1; j < looks.size(); ++j)
            EXPECT_NE(looks[i], looks[j]) << names[i] << " and " << names[j];

    // The focus a window gives its first control when it opens shows no ring.
    before->setFocus();
    button->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(button->grab().toImage(), looks.front());
}

}  // namespace
}  // namespace pixmerge
