#pragma once

#include "app/ui/icons/Icons.h"

#include <QToolButton>
#include <functional>

namespace brivo::ui::kit {

// A two-state button. Once `setPressed` has been called the caller owns the state:
// a click only reports the requested state through `onPressedChange`.
class Toggle : public QToolButton {
    Q_OBJECT
public:
    explicit Toggle(QWidget* parent = nullptr);

    void setPressed(bool pressed);
    bool isPressed() const { return isChecked(); }
    void setVariant(const QString& variant); // "default", "outline"
    void setSize(const QString& size); // "default", "xs", "sm", "lg"
    void setIconName(const QString& name, const icons::IconOptions& options = {});

    std::function<void(bool)> onPressedChange;

protected:
    void nextCheckState() override;
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    bool m_controlled = false;
    QString m_iconName;
    icons::IconOptions m_iconOptions;
};

} // namespace brivo::ui::kit
