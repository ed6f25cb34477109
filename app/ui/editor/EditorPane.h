#pragma once

#include "engine/model/core.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMimeData;

namespace brivo {
class Action;
class DiagramEditorComposite;
class Editor;
class RichTextSurface;
class Shape;
} // namespace brivo

namespace brivo::app {
class CommandManager;
class CoreStores;
} // namespace brivo::app

namespace brivo::ui {

class MenuContextHost;
class PanelRecord;
class PropertiesPanel;
class StylesStore;
class Toolbar;

// The drawing area: the editor view with the canvas context menu, the properties panel
// floating at the right and the toolbar at the bottom, and every editor event turned into
// store updates, menu refreshes, auto-save ticks and style presets.
class EditorPane : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // After every action, undo and redo.
        std::function<void()> tickAutoSaver;
        std::function<void()> updateMenu;
        // A picture pasted, dropped or chosen was refused; the text says why.
        std::function<void(const QString& text)> notifyError;
    };

    EditorPane(app::CoreStores& stores, StylesStore& styles, app::CommandManager* commands, Hooks hooks,
        QWidget* parent = nullptr);

    // Called once with the editor the view created.
    std::function<void(Editor&)> onMount;

    Editor* editor() const { return m_editor; }
    DiagramEditorComposite* composite() const { return m_composite; }
    Toolbar* toolbar() const { return m_toolbar; }
    PropertiesPanel* propertiesPanel() const { return m_panel; }
    MenuContextHost* contextMenuHost() const { return m_contextMenu; }

    // The shape-initialisation step: the type's preset over what the factory set.
    void initializeShape(Shape& shape);
    // The application's image drop: exactly one PNG, JPEG, WebP or SVG file.
    void dropImage(const QMimeData& data, const Point& point);
    void refuse(const QString& reason);
    // The panel's changes: the same fields for all, or one record per shape; either is one step.
    void changeProps(const Json& props);
    void changePropsEach(const std::vector<std::pair<PanelRecord, Json>>& changes);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverlays();
    void syncEnabled();
    void refreshPanel();
    void setStoreSelection(std::vector<std::shared_ptr<Shape>> shapes);
    // While one lives, the panel waits; it is read when the outermost ends.
    class PanelHold {
    public:
        explicit PanelHold(EditorPane& pane);
        ~PanelHold();
        PanelHold(const PanelHold&) = delete;
        PanelHold& operator=(const PanelHold&) = delete;

    private:
        EditorPane& m_pane;
        bool m_outer;
    };
    std::optional<std::string> presetTool() const;
    // One update of the editor, folded into `step` when that is the undo step just below.
    void updateShapes(
        const Json& props, const std::vector<std::shared_ptr<Shape>>& shapes, std::shared_ptr<Action>& step);

    app::CoreStores& m_stores;
    StylesStore& m_styles;
    Hooks m_hooks;
    DiagramEditorComposite* m_composite;
    MenuContextHost* m_contextMenu;
    Toolbar* m_toolbar;
    PropertiesPanel* m_panel;
    Editor* m_editor = nullptr;
    // While a drag of a panel control runs, its changes join this undo step.
    bool m_inGesture = false;
    std::shared_ptr<Action> m_gestureStep;
    RichTextSurface* m_richText = nullptr;
    // Selections of the editor on their way to the store.
    int m_selectionsPending = 0;
    bool m_settingSelection = false;
    bool m_panelHeld = false;
};

} // namespace brivo::ui
