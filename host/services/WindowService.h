#pragma once

// "window": the main window (label "main"). Commands take `label`; the
// page's own ones are start_dragging, toggle_maximize, minimize, set_theme
// {value: "light" | "dark" | null} and destroy. The queries answer physical
// pixels: sizes {width, height}, positions {x, y}, monitors {name, size,
// position, workArea {position, size}, scaleFactor}.
//
// While someone listens to EventHub::closeRequested, a close of the window is
// turned into that event; "destroy" then closes it for good.

#include "host/HostBridge.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace brivo::host {

class EventHub;

// A QObject only to filter the window's events; it declares no signals or slots.
class WindowService : public QObject, public HostService {
public:
    WindowService(QWidget* mainWindow, std::shared_ptr<EventHub> hub);
    ~WindowService() override;

    std::string name() const override { return "window"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    // "light" or "dark": the theme last set, else the system's.
    std::string theme() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Json run(const std::string& command, const Json& args);
    void applyTheme(const std::string& theme);

    QPointer<QWidget> m_window;
    std::shared_ptr<EventHub> m_hub;
    std::string m_theme; // empty: follow the system
    bool m_destroying = false;
};

} // namespace brivo::host
