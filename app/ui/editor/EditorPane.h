#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QMimeData;

namespace brivo {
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
class StylesStore;
class Toolbar;

// The drawing area: the editor view with the canvas context menu, the toolbar floating at
// the bottom, and every editor event turned into store updates, menu refreshes, auto-save
// ticks and style presets.
class EditorPane : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // After every action, undo and redo.
        std::function<void()> tickAutoSaver;
        std::function<void()> updateMenu;
    };

    EditorPane(app::CoreStores& stores, StylesStore& styles, app::CommandManager* commands, Hooks hooks,
        QWidget* parent = nullptr);

    // Called once with the editor the view created.
    std::function<void(Editor&)> onMount;

    Editor* editor() const { return m_editor; }
    DiagramEditorComposite* composite() const { return m_composite; }
    Toolbar* toolbar() const { return m_toolbar; }
    MenuContextHost* contextMenuHost() const { return m_contextMenu; }

    // The shape-initialisation step: the type's preset over what the factory set.
    void initializeShape(Shape& shape);
    // The application's image drop: exactly one PNG, JPEG, WebP or SVG file.
    void dropImage(const QMimeData& data, double canvasX, double canvasY);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlays();
    void syncEnabled();

    app::CoreStores& m_stores;
    StylesStore& m_styles;
    Hooks m_hooks;
    DiagramEditorComposite* m_composite;
    MenuContextHost* m_contextMenu;
    Toolbar* m_toolbar;
    Editor* m_editor = nullptr;
    RichTextSurface* m_richText = nullptr;
};

} // namespace brivo::ui
