#pragma once

#include "app/ui/icons/Icons.h"

#include <QPushButton>

namespace brivo::ui::kit {

// Variants "default", "destructive", "outline", "secondary", "ghost", "link";
// sizes "default", "sm", "lg", "icon", "icon-xs", "icon-sm", "icon-lg".
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString& text = {}, QWidget* parent = nullptr);

    void setVariant(const QString& variant);
    void setSize(const QString& size);
    QString variant() const { return property("variant").toString(); }
    QString sizeName() const { return property("sizeName").toString(); }

    // An icon from the icon table, drawn in the button's text colour at 16 px.
    void setIconName(const QString& name, const icons::IconOptions& options = {});
    QString iconName() const { return m_iconName; }

    // The box of a size: height, and width for the square sizes (0 otherwise).
    static QSize boxOf(const QString& size);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applySize();
    void refreshIcon();

    QString m_iconName;
    icons::IconOptions m_iconOptions;
};

} // namespace brivo::ui::kit
