/*
 * Gives Qt's accessibility its own interfaces for certain widgets. install registers
 * consoleInterface as a factory; Qt calls it with a class name and an object, and it answers with
 * a matching interface or null. For choice buttons a dynamic property joins the two sides:
 * setChosen writes it and announces the change, the factory recognises the button by it, and the
 * button's interface reads it back. The interfaces ask their widget at each query and keep no copy
 * of its value, so nothing needs to be kept in step.
 */
#include "ui/kit/ConsoleAccessibility.h"

#include "ui/kit/LevelMeter.h"
#include "ui/kit/SettingSlider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QSlider>

#include <cmath>

namespace {
// Its presence marks a button as one of several choices; its value tells whether it is the chosen
// one.
const char *const chosenProperty = "chosen";

// One choice of several.
class ChoiceAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set on the widget wins. The plain widget interface does not know a
        // button's caption, so the caption is the fallback.
        QString shown = QAccessibleWidget::text(kind);
        if (shown.isEmpty() && kind == QAccessible::Name)
            shown = button()->text();
        return shown;
    }

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.checkable = true;
        shown.checked = ConsoleAccessibility::isChosen(button());
        return shown;
    }

    // The plain widget interface offers no press; it is listed here and carried out in doAction.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &action) override
    {
        // click takes the button's usual path: its signals are sent, and a disabled button does
        // nothing.
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts only a QAbstractButton.
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A widget read with a value, which it also tells as text.
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the value interface only through this call. The cast to the second base must
        // happen here, because it lies at another address and a void pointer cannot be adjusted
        // later.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? valueText() : QAccessibleWidget::text(kind);
    }

protected:
    virtual QString valueText() const = 0;
};

// The slider of a SettingSlider: its value in the setting's own unit, and as its readout shows it.
class SettingSliderAccessible final : public ValueAccessible {
public:
    explicit SettingSliderAccessible(QSlider *slider)
        : ValueAccessible(slider, QAccessible::Slider)
    {
    }

    QVariant currentValue() const override { return row()->value(); }
    void setCurrentValue(const QVariant &value) override
    {
        const SettingSlider::Scale scale = row()->scale();
        // The slider counts whole steps from the lowest value, so the unit is converted and
        // rounded to the nearest step. With lowest 0.5 and step 0.25, a request for 1.1 gives 0.6
        // / 0.25 = 2.4, so position 2. QSlider itself bounds the position to its range.
        static_cast<QSlider *>(widget())->setValue(int(std::lround((value.toDouble() - scale.lowest) / scale.step)));
    }
    QVariant maximumValue() const override { return row()->scale().highest; }
    QVariant minimumValue() const override { return row()->scale().lowest; }
    QVariant minimumStepSize() const override { return row()->scale().step; }

protected:
    QString valueText() const override { return row()->readout(); }

private:
    // Relies on consoleInterface having checked that the parent is a SettingSlider; the slider
    // must stay its direct child.
    const SettingSlider *row() const { return static_cast<const SettingSlider *>(widget()->parentWidget()); }
};

// A level meter: how full it is drawn, in percent.
class LevelMeterAccessible final : public ValueAccessible {
public:
    explicit LevelMeterAccessible(LevelMeter *meter)
        : ValueAccessible(meter, QAccessible::ProgressBar)
    {
    }

    QVariant currentValue() const override { return percent(); }
    // A meter only shows a level, so a request to set it is ignored.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

protected:
    QString valueText() const override { return QString::number(percent()) + QStringLiteral(" %"); }

private:
    // A fraction of 0.456 reads as 46, both as the number and in the text.
    int percent() const { return int(std::lround(static_cast<const LevelMeter *>(widget())->fraction() * 100)); }
};

// A plain widget, read as a window while it is one (the main and settings windows).
class PlainWidgetAccessible final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // Decided at each query, since a widget can become a window or stop being one when its parent
    // changes.
    QAccessible::Role role() const override { return widget()->isWindow() ? QAccessible::Window : QAccessibleWidget::role(); }
};

// Qt asks first with the object's own class name and then, while nothing answers, with each base
// class in turn. A plain subclass therefore arrives a second time as "QWidget".
QAccessibleInterface *consoleInterface(const QString &className, QObject *object)
{
    // Reached only by a widget of no class Qt knows better: the console's own plain widgets.
    if (object && object->isWidgetType() && className == QLatin1String("QWidget"))
        return new PlainWidgetAccessible(static_cast<QWidget *>(object));
    // Answered for the object's own class only: where Qt knows the class, its interface stays.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Validity is tested, not the value: a choice that is not chosen holds false and must still
    // read as a radio button.
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->property(chosenProperty).isValid())
        return new ChoiceAccessible(button);
    // Other sliders get null here and keep Qt's own interface.
    if (auto *slider = qobject_cast<QSlider *>(widget); slider && qobject_cast<SettingSlider *>(widget->parentWidget()))
        return new SettingSliderAccessible(slider);
    if (auto *meter = qobject_cast<LevelMeter *>(widget))
        return new LevelMeterAccessible(meter);
    return nullptr;
}
}

void ConsoleAccessibility::install()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(consoleInterface);
        installed = true;
    }
}

void ConsoleAccessibility::setChosen(QAbstractButton *button, bool chosen)
{
    const QVariant held = button->property(chosenProperty);
    // An unset property also converts to false, so validity is checked first; otherwise a first
    // call with false would return without marking the button.
    if (held.isValid() && held.toBool() == chosen)
        return;
    button->setProperty(chosenProperty, chosen);
    // Changing a dynamic property does not repaint the widget by itself.
    button->update();
    QAccessible::State changed;
    // The event names which states changed, not their new values, so this is true when the button
    // stops being chosen as well. The reader then asks state for the value.
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

bool ConsoleAccessibility::isChosen(const QAbstractButton *button)
{
    // A button that was never marked has no such property and counts as not chosen.
    return button->property(chosenProperty).toBool();
}
