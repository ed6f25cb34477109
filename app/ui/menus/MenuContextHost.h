#pragma once

#include "app/ui/menus/MenuRenderer.h"

#include <QPoint>
#include <optional>

class QAbstractButton;
class QWidget;

namespace brivo::ui::kit {
class ContextMenu;
class DropdownMenu;
}

namespace brivo::ui {

// Opens a menu model at the pointer on a right click inside `area`; off while a text
// field or the in-place text editor has the focus.
class MenuContextHost : public QObject {
    Q_OBJECT
public:
    MenuContextHost(
        QWidget* area, app::MenuStore* store, const std::string& name, app::CommandManager* commands);

    kit::ContextMenu* menu() const { return m_menu; }
    MenuRenderer* renderer() const { return m_renderer; }
    bool isMenuEnabled() const { return m_enabled; }

    // Text input takes the focus: a line edit, a text edit, a spin box or a widget
    // marked "contenteditable".
    static bool isTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    kit::ContextMenu* m_menu;
    MenuRenderer* m_renderer;
    bool m_enabled = true;
    bool m_skipPress = false;
};

// A drop-down of a menu model opened by `trigger`.
class MenuDropdown : public QObject {
    Q_OBJECT
public:
    enum class Align { Start, End };

    MenuDropdown(QAbstractButton* trigger, app::MenuStore* store, const std::string& name,
        app::CommandManager* commands, Align align = Align::Start, int sideOffset = 10);

    kit::DropdownMenu* menu() const { return m_menu; }
    MenuRenderer* renderer() const { return m_renderer; }
    void open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A menu closed away from its trigger leaves the trigger's hover off.
    void refreshHover();

    QAbstractButton* m_trigger;
    kit::DropdownMenu* m_menu;
    MenuRenderer* m_renderer;
    Align m_align;
    int m_sideOffset;
    std::optional<QPoint> m_lastPointer;
};

} // namespace brivo::ui
