#pragma once

#include "app/ui/kit/MenuPanel.h"

#include <functional>

namespace brivo::ui::kit {

// A menu that a right click on its trigger area opens at the pointer.
class ContextMenu : public MenuPanel {
    Q_OBJECT
public:
    explicit ContextMenu(QWidget* parent = nullptr);

    // The area whose right click opens the menu.
    void attachTo(QWidget* area);
    void setDisabled(bool disabled) { m_disabled = disabled; }
    // Called with true before the menu opens and with false after it closes.
    std::function<void(bool)> onOpenChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_disabled = false;
};

} // namespace brivo::ui::kit
