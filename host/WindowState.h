#pragma once

#include "host/HostBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <optional>

class QWidget;

namespace brivo::host {

// The remembered state of one window, as kept in ".window-state.json".
struct WindowStateRecord {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int prevX = 0; // position in the normal (not maximized, not full-screen) state
    int prevY = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = false;
    bool fullscreen = false;

    Json toJson() const;
    // Nothing for a record that is not an object of the ten fields with fitting values.
    static std::optional<WindowStateRecord> fromJson(const Json& json);

    bool operator==(const WindowStateRecord&) const = default;
};

// Which parts of the state are saved or restored.
enum WindowStateFlag : unsigned {
    StateSize = 1,
    StatePosition = 2,
    StateMaximized = 4,
    StateVisible = 8,
    StateDecorations = 16,
    StateFullscreen = 32,
    StateAll = 63,
};

// The records by window label in the state file; an unreadable file holds none.
using WindowStateRecords = std::map<std::string, WindowStateRecord>;

class WindowStateFile {
public:
    static constexpr const char* fileName = ".window-state.json";

    // ".window-state.json" in the per-user application-data folder.
    static QString defaultPath();

    static WindowStateRecords read(const QString& path);
    // Atomic; returns false when the file could not be written.
    static bool write(const QString& path, const WindowStateRecords& records);
};

WindowStateRecord captureWindowState(const QWidget& window);
// Applies the parts named by `flags`, fitted into the available geometry of the screen the
// window lies on (or the primary one); a position that lies on no screen is left out.
// Returns the record of what was applied.
WindowStateRecord applyWindowState(
    QWidget& window, const WindowStateRecord& record, unsigned flags = StateAll);

// The "window-state" service. It restores the window's remembered state when it is
// created (before the window is shown) and writes the state when the window closes
// or the application quits; write failures are ignored.
class WindowStateService : public QObject, public HostService {
    Q_OBJECT
public:
    // The window's objectName is its label.
    explicit WindowStateService(QWidget* window, QString path = WindowStateFile::defaultPath());
    ~WindowStateService() override;

    std::string name() const override { return "window-state"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    bool save(unsigned flags = StateAll);
    // Returns false when no record exists for the label or no such window is kept.
    bool restore(const std::string& label, unsigned flags = StateAll);

    QString path() const { return m_path; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QString m_path;
};

} // namespace brivo::host
