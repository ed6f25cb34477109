#pragma once

#include "app/ui/kit/Dialog.h"
#include "engine/model/core.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace brivo::app {
class CommandManager;
class DialogStore;
class SettingsStore;
} // namespace brivo::app

namespace brivo::ui {

namespace kit {
class Button;
class Slider;
class Switch;
class Tabs;
} // namespace kit

// Edits the export options in the settings and runs the export and copy commands with
// them. Each action blocks a second press for 3000 ms after it succeeded and shows its
// confirmation; a failure shows an error notification instead.
class ExportImageDialog : public kit::Dialog {
    Q_OBJECT
public:
    static constexpr int kFlagDuration = 3000;

    struct Deps {
        // Runs a command with its arguments; `done` gets the error text on failure.
        std::function<void(
            const std::string& id, const Json& args, std::function<void(std::optional<QString>)> done)>
            execute;
        // The ids of the selected shapes in selection order.
        std::function<std::vector<std::string>()> selectedShapeIds;
        std::function<void(const QString& text)> notifyError;
        // Runs a callback after `ms`; a QTimer by default.
        std::function<void(int ms, QObject* context, std::function<void()> callback)> schedule;
    };

    ExportImageDialog(QWidget* window, app::DialogStore& store, app::SettingsStore& settings, Deps deps);

    // `Deps::execute` over the command manager.
    static decltype(Deps::execute) commandRunner(app::CommandManager& commands);

    void exportImage();
    void copyToClipboard();
    // The argument object both commands receive now.
    Json commandArgs() const;

    bool isExported() const { return m_exported; }
    bool isCopied() const { return m_copied; }
    QStringList messages() const;

    kit::Switch* fillBackgroundSwitch() const { return m_fill; }
    kit::Tabs* formatTabs() const { return m_format; }
    kit::Tabs* scaleTabs() const { return m_scale; }
    kit::Slider* marginSlider() const { return m_margin; }
    kit::Button* exportButton() const { return m_export; }
    kit::Button* copyButton() const { return m_copy; }

private:
    void refresh();
    void styleMessageBoxes();
    void setFlag(bool& flag);

    app::DialogStore& m_store;
    app::SettingsStore& m_settings;
    Deps m_deps;
    kit::Switch* m_fill;
    kit::Tabs* m_format;
    kit::Tabs* m_scale;
    kit::Slider* m_margin;
    kit::Button* m_export;
    kit::Button* m_copy;
    QWidget* m_copiedBox;
    QWidget* m_exportedBox;
    bool m_exported = false;
    bool m_copied = false;
    bool m_exportRunning = false;
    bool m_copyRunning = false;
};

} // namespace brivo::ui
