#pragma once

// The editor view: one Editor on a container widget, its events handed to
// event properties, its switches pushed from properties. The Editor is
// created at the first mount (first show, or mount()) and never destroyed.

#include "engine/editor/Editor.h"
#include "engine/editor/EditorOptions.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace brivo {

class CanvasWidget;

class DiagramEditor : public QWidget {
    Q_OBJECT
public:
    explicit DiagramEditor(QWidget* parent = nullptr);
    ~DiagramEditor() override;

    // Laid over the editor's defaults when the editor is created.
    std::function<void(EditorOptions&)> options;
    std::vector<EditorPlugin> plugins;

    void setEnabledSwitch(bool value);
    void setDarkMode(bool value);
    void setShowGrid(bool value);
    void setSnapToGrid(bool value);
    void setSnapToObjects(bool value);
    bool enabledSwitch() const { return m_enabled; }
    bool darkMode() const { return m_darkMode; }

    // Called once, when the editor is ready (fitted, default tool, painted).
    std::function<void(Editor&)> onMount;
    // Read when the editor is created: later changes are not seen.
    std::function<void(const std::vector<ShapePtr>&)> onSelectionChange;
    std::function<void(Page*)> onCurrentPageChange;
    std::function<void(const std::string&)> onActiveHandlerChange;
    std::function<void(bool)> onActiveHandlerLockChange;
    std::function<void(const ShapePtr&)> onShapeCreate;
    std::function<void(const ShapePtr&)> onShapeInitialize;
    std::function<void(const Transaction&)> onTransaction;
    std::function<void(const Action&)> onAction;
    std::function<void(const Action&)> onUndo;
    std::function<void(const Action&)> onRedo;
    std::function<void(const DblClickEvent&)> onDblClick;
    std::function<void(double)> onZoom;
    std::function<void(const Point&)> onScroll;
    std::function<void(const DragEvent&)> onDragStart;
    std::function<void(const DragEvent&)> onDrag;
    std::function<void(const DragEvent&)> onDragEnd;
    std::function<void(const FileDropEvent&)> onFileDrop;

    // Creates the editor if it is not there yet.
    void mount();
    Editor* editor() const;
    CanvasWidget* canvasWidget() const { return m_canvas; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pushSwitches();

    CanvasWidget* m_canvas = nullptr;
    bool m_enabled = true;
    bool m_darkMode = false;
    bool m_showGrid = false;
    bool m_snapToGrid = false;
    bool m_snapToObjects = false;
};

} // namespace brivo
