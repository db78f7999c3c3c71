#include "widgets/accessibility.h"

#include "widgets/knob.h"
#include "widgets/switch_slider.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace pixmerge {
namespace {

// A widget with a position in a range, seen as Qt shows its own dials and
// sliders. Setting the value goes through kSet, the widget's user path, so
// assistive technology changes the position as a user's hand would.
template <class Widget, auto kSet>
class AccessibleValueWidget : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AccessibleValueWidget(Widget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Target()->DisplayText();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return Target()->Position(); }
    void setCurrentValue(const QVariant& value) override {
        (Target()->*kSet)(value.value<decltype(Target()->Position())>());
    }
    QVariant maximumValue() const override { return Target()->Maximum(); }
    QVariant minimumValue() const override { return Target()->Minimum(); }
    QVariant minimumStepSize() const override { return Widget::kArrowStep; }

private:
    Widget* Target() const { return static_cast<Widget*>(widget()); }
};

// A combo box as Qt shows it (its popup list and, when editable, its edit as children; an action
// that opens and closes the popup), named by its accessible name when it has one.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && Combo()->accessibleName().isEmpty()))
            return Combo()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return Combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
        if (index == 1 && Combo()->isEditable())
            return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        if (Combo()->view()->hasFocus()) return child(0);
        return Combo()->isEditable() ? child(1) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

// Qt asks with each class name of the object's ancestry, its own first.
QAccessibleInterface* Create(const QString& className, QObject* object) {
    if (className == QLatin1String(TiKnob::staticMetaObject.className()))
        return new AccessibleValueWidget<TiKnob, &TiKnob::SetPosition>(static_cast<TiKnob*>(object),
                                                                       QAccessible::Dial);
    if (className == QLatin1String(TiSwitchSlider::staticMetaObject.className()))
        return new AccessibleValueWidget<TiSwitchSlider, &TiSwitchSlider::Choose>(
            static_cast<TiSwitchSlider*>(object), QAccessible::Slider);
    if (className == QLatin1String(QComboBox::staticMetaObject.className()))
        return new AccessibleComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = (QAccessible::installFactory(&Create), true);
    (void)installed;
}

}  // namespace pixmerge
