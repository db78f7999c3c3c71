// The radio group's event rule: a user's choice of another item raises
// clicked() and then changed(index); choosing the chosen item again, or
// choosing from code, raises nothing. Its items read as radio buttons.

#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QRadioButton>
#include <QTest>

namespace pixmerge {
namespace {

class RadioGroupTest : public testing::Test {
protected:
    void SetUp() override {
        group = RadioGroup(&window, "group", " Format ", {"&One", "&Two", "T&hree", "&Four", "F&ive"}, 2,
                           QRect(0, 0, 200, 90));
        QObject::connect(group, &TRadioGroup::clicked, [this] { events.emplace_back("click"); });
        QObject::connect(group, &TRadioGroup::changed,
                         [this](int index) { events.push_back("change " + std::to_string(index)); });
        window.resize(220, 100);
        window.show();
    }

    QWidget window;
    TRadioGroup* group = nullptr;
    std::vector<std::string> events;
};

TEST_F(RadioGroupTest, AUserChoiceRaisesClickThenChangeOnlyWhenTheItemChanges) {
    EXPECT_EQ(group->ItemIndex(), -1);
    QTest::mouseClick(group->Button(2), Qt::LeftButton);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "change 2"}));
    EXPECT_EQ(group->ItemIndex(), 2);

    events.clear();
    QTest::mouseClick(group->Button(2), Qt::LeftButton);
    EXPECT_TRUE(events.empty());

    group->Button(4)->setFocus();
    QTest::keyClick(group->Button(4), Qt::Key_Space);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "change 4"}));
}

TEST_F(RadioGroupTest, ChoosingFromCodeRaisesNothingAndMinusOneChoosesNone) {
    for (const int index : {3, -1, 0, 7}) {
        group->SetItemIndex(index);
        const int expected = index < group->Count() ? index : -1;
        EXPECT_EQ(group->ItemIndex(), expected);
        for (int i = 0; i < group->Count(); ++i)
            EXPECT_EQ(group->Button(i)->isChecked(), i == expected) << index << " " << i;
    }
    EXPECT_TRUE(events.empty());
    // After none was chosen from code, a user's choice is a change again.
    QTest::mouseClick(group->Button(1), Qt::LeftButton);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "change 1"}));
}

TEST_F(RadioGroupTest, FillsColumnByColumnAndReadsAsRadioButtons) {
    // Five items in two columns: three rows, the first column full.
    EXPECT_EQ(group->Button(0)->x(), group->Button(2)->x());
    EXPECT_LT(group->Button(2)->x(), group->Button(3)->x());
    EXPECT_EQ(group->Button(3)->y(), group->Button(0)->y());
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(group->Button(2));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::RadioButton);
    EXPECT_EQ(item->text(QAccessible::Name), "Three");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(group)->text(QAccessible::Name), "Format");
}

}  // namespace
}  // namespace pixmerge
