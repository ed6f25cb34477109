#pragma once

// Application state that is not stored: the platform, readiness and the Settings
// dialog's visibility.

#include "app/core/PersistedStore.h"

namespace brivo::app {

class AppStateStore : public PersistedStore {
    Q_OBJECT
public:
    explicit AppStateStore(QObject* parent = nullptr);

    std::string platform() const;
    bool appReady() const;
    bool showSettings() const;

    void setPlatform(const std::string& platform);
    void setAppReady(bool ready);
    void setShowSettings(bool show);
};

// The state of a dialog opened by a command: the About, keyboard-shortcuts and
// export-image dialogs each have one.
class DialogStore : public PersistedStore {
    Q_OBJECT
public:
    explicit DialogStore(QObject* parent = nullptr);

    bool isOpen() const;
    void open() { show(true); }
    void show(bool visible);
};

} // namespace brivo::app
