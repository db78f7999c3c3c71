#include "widgets/accessibility.h"

#include "widgets/knob.h"
#include "widgets/switch_slider.h"

#include <QAccessibleWidget>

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

// Qt asks with each class name of the object's ancestry, its own first.
QAccessibleInterface* Create(const QString& className, QObject* object) {
    if (className == QLatin1String(TiKnob::staticMetaObject.className()))
        return new AccessibleValueWidget<TiKnob, &TiKnob::SetPosition>(static_cast<TiKnob*>(object),
                                                                       QAccessible::Dial);
    if (className == QLatin1String(TiSwitchSlider::staticMetaObject.className()))
        return new AccessibleValueWidget<TiSwitchSlider, &TiSwitchSlider::Choose>(
            static_cast<TiSwitchSlider*>(object), QAccessible::Slider);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = (QAccessible::installFactory(&Create), true);
    (void)installed;
}

}  // namespace pixmerge
