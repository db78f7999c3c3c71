/*
 * A group box whose radio buttons sit in an exclusive QButtonGroup with ids equal to their
 * indices, while itemIndex_ mirrors the chosen one. Clicks reach UserChose through idClicked,
 * which emits only when the choice really changes; SetItemIndex checks buttons from code without
 * raising the group's signals. Each resize lays the buttons out again, column by column.
 */
#include "widgets/radio_group.h"

#include "widgets/colours.h"
#include "widgets/fonts.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

namespace pixmerge {
namespace {

// Room for the frame's left and right edges and below the last row.
constexpr int kMargin = 6;

}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : TInsetGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(std::max(1, columns)) {
    setAccessibleName(caption.trimmed());
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        button->setFont(PixelFont(TTypeface::Sans, 11));
        SetTextColour(button, kAqua);
        // The id is the button's index in buttons_, so idClicked reports the item index.
        group_->addButton(button, int(buttons_.size()));
        buttons_.push_back(button);
    }
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::UserChose);
}

void TRadioGroup::SetItemIndex(int index) {
    // An out-of-range index is treated as -1 rather than rejected.
    if (index < 0 || index >= Count()) index = -1;
    itemIndex_ = index;
    if (index >= 0) {
        buttons_[std::size_t(index)]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group keeps one button checked.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void TRadioGroup::UserChose(int index) {
    // Clicking the already chosen button raises nothing.
    if (index == itemIndex_) return;
    itemIndex_ = index;
    emit clicked();
    emit changed(index);
}

int TRadioGroup::ItemsWidth() const {
    int widest = 0;
    for (const QRadioButton* button : buttons_)
        widest = std::max(widest, button->sizeHint().width());
    // Every column is as wide as the widest button: 3 columns with a widest of 80 give 3 * 80 + 12
    // = 252.
    return columns_ * widest + 2 * kMargin;
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    TInsetGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    // Rows round up: 7 items in 3 columns give 3 rows, and item i goes to column i / 3 and row i %
    // 3, so item 6 heads the third column.
    const int rows = (Count() + columns_ - 1) / columns_;
    const int top = fontMetrics().height();
    const int columnWidth = (width() - 2 * kMargin) / columns_;
    // The rows share the height left below the caption line and above the bottom margin.
    const int rowHeight = (height() - top - kMargin) / rows;
    // Each button as wide as its caption, so that the whole button takes clicks.
    for (int i = 0; i < Count(); ++i) {
        QRadioButton* button = buttons_[std::size_t(i)];
        button->setGeometry(kMargin + (i / rows) * columnWidth, top + (i % rows) * rowHeight,
                            std::min(columnWidth, button->sizeHint().width()), rowHeight);
    }
}

TRadioGroup* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                        int columns, QRect geometry) {
    auto* group = new TRadioGroup(caption, items, columns, parent);
    group->setObjectName(name);
    group->setFont(PixelFont(TTypeface::Comic, 13, true, true));
    SetTextColour(group, kAqua);
    group->setGeometry(geometry);
    return group;
}

}  // namespace pixmerge
