#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace brivo::host {
class HostBridge;
}

namespace brivo::ui {

// Sends a window-service command for the window "main"; not awaited.
using WindowCommand = std::function<void(const std::string& command)>;
WindowCommand hostWindowCommand(host::HostBridge& bridge);

// A press with only the primary button moves the window; a double click maximises or restores it.
class WindowDragRegion : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragRegion(WindowCommand windowCommand, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    WindowCommand m_windowCommand;
};

// Keeps presses and double clicks that `area`'s children leave unhandled from reaching the
// drag region; the area's own widgets still get theirs.
void keepPressesFrom(QWidget* area);

} // namespace brivo::ui
