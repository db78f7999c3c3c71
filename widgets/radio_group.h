#pragma once
// A group box of radio buttons in columns, filled column by column, in the
// kit's style. At most one item is chosen; none is index -1. A user's click
// (or Space, or an arrow key) that chooses another item raises clicked() and
// then changed() with the new index; choosing from code raises nothing.

#include "widgets/panels.h"

#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace pixmerge {

class TRadioGroup : public TInsetGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int ItemIndex() const { return itemIndex_; }
    // -1 or an index out of range chooses none.
    void SetItemIndex(int index);

    int Count() const { return int(buttons_.size()); }
    // The width at which every item shows whole.
    int ItemsWidth() const;
    QRadioButton* Button(int index) const { return buttons_[std::size_t(index)]; }

signals:
    void clicked();
    void changed(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UserChose(int index);
    void ArrangeButtons();

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int columns_;
    int itemIndex_ = -1;
};

TRadioGroup* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                        int columns, QRect geometry);

}  // namespace pixmerge
