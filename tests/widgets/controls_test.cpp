// The kit's event rule for check boxes and selectors: a user's click runs the
// operation as a click and as a change, a change from code runs it once, and
// a change with the signals blocked not at all.

#include "widgets/controls.h"

#include <gtest/gtest.h>

#include <QSignalBlocker>
#include <QTest>

#include <memory>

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

}  // namespace
}  // namespace pixmerge
