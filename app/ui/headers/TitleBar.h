#pragma once

#include "app/ui/headers/WindowDragRegion.h"

#include <functional>

class QHBoxLayout;

namespace brivo::app {
class AppStateStore;
class CommandManager;
class SettingsStore;
} // namespace brivo::app

namespace brivo::ui::kit {
class Button;
}

namespace brivo::ui {

// What the headers act through.
struct TitleBarContext {
    app::CommandManager* commands = nullptr;
    app::SettingsStore* settings = nullptr;
    app::AppStateStore* appState = nullptr;
    WindowCommand windowCommand;
};

// The 48 px strip of the frameless window: a drag region with a left and a right area,
// "Open Sidebar" while the sidebar is hidden and, except on macOS, the window buttons.
class TitleBar : public WindowDragRegion {
    Q_OBJECT
public:
    TitleBar(const TitleBarContext& context, QWidget* parent = nullptr);

    QWidget* leftArea() const { return m_left; }
    QWidget* rightArea() const { return m_right; }
    QHBoxLayout* leftLayout() const { return m_leftLayout; }
    QHBoxLayout* rightLayout() const { return m_rightLayout; }
    // Presses inside an area reach the drag region only when it propagates them.
    void setPropagateEvents(bool left, bool right);

    static constexpr int barHeight = 48;
    const TitleBarContext& context() const { return m_context; }

private:
    void refresh();

    TitleBarContext m_context;
    QHBoxLayout* m_row;
    kit::Button* m_openSidebar;
    QWidget* m_left;
    QWidget* m_right;
    QHBoxLayout* m_leftLayout;
    QHBoxLayout* m_rightLayout;
    QWidget* m_windowButtons = nullptr;
    QObject* m_leftSwallower = nullptr;
    QObject* m_rightSwallower = nullptr;
};

// An icon button of the headers: ghost, 32 px square, 16 px icon, its text as tooltip.
kit::Button* headerIconButton(const QString& title, const QString& icon, QWidget* parent);

} // namespace brivo::ui
