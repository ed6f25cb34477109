#pragma once

// The user's settings, kept in "settings.json" in the application-data folder.
// Stored values are outside input: the getters fall back to the default when a
// stored value has the wrong type.

#include "app/core/PersistedStore.h"

#include <optional>

namespace brivo::app {

struct ExportImageOptions {
    double scale = 1;
    bool dark = false;
    bool fillBackground = true;
    std::string format = "image/png";
    double margin = 4;
};

class SettingsStore : public PersistedStore {
    Q_OBJECT
public:
    static constexpr const char* fileName = "settings.json";
    static Json defaults();

    explicit SettingsStore(Storage* storage, QObject* parent = nullptr);

    std::optional<std::string> workspaceDir() const;
    bool darkMode() const;
    bool showGrid() const;
    bool snapToGrid() const;
    bool snapToObjects() const;
    bool showSidebar() const;
    // The stored record without the members that hold no value the export dialog can set
    // (a stored record may lack members); the file keeps them.
    Json exportImageOptionsJson() const;
    ExportImageOptions exportImageOptions() const;

    void setWorkspaceDir(const std::string& dir);
    void setDarkMode(bool on);
    void toggleSnapToGrid();
    void toggleSnapToObjects();
    void setShowSidebar(bool on);
    // The given members go over the current record; the others stay.
    void setExportImageOptions(const Json& partial);

private:
    bool flag(const char* key, bool fallback) const;
};

} // namespace brivo::app
