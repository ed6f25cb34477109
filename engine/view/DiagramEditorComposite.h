#pragma once

// The editor view the application mounts: the DiagramEditor with its three
// overlays, in this order: the rich-text in-place editor, the floating
// toolbar and the frame-name in-place editor.

#include "engine/view/DiagramEditor.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace brivo {

class FloatingToolbar;
class FrameNameInplaceEditor;
class RichTextSurface;
class TextInplaceEditor;

class DiagramEditorComposite : public QWidget {
    Q_OBJECT
public:
    explicit DiagramEditorComposite(QWidget* parent = nullptr);
    ~DiagramEditorComposite() override;

    // Every other property of the view: options, switches, event properties.
    DiagramEditor& diagramEditor() const { return *m_diagram; }

    // Called after the composite has stored the editor.
    std::function<void(Editor&)> onMount;
    void setTextInplaceEditorToolbar(QWidget* toolbar);
    void setOnTextInplaceEditorMount(std::function<void(RichTextSurface&)> onMount);
    std::function<void(const ShapePtr&)> onTextInplaceEditorOpen;
    void setFloatingToolbar(QWidget* toolbar);
    void setFloatingToolbarDistance(std::optional<double> distance);
    std::function<void(bool)> onFloatingToolbarMove;
    std::function<void(const ShapePtr&)> onFrameNameInplaceEditorOpen;

    Editor* editor() const { return m_editor; }
    TextInplaceEditor& textInplaceEditor() const { return *m_text; }
    FloatingToolbar& floatingToolbar() const { return *m_toolbar; }
    FrameNameInplaceEditor& frameNameInplaceEditor() const { return *m_frameName; }

    // Creates the editor now rather than at the first show.
    void mount();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DiagramEditor* m_diagram = nullptr;
    TextInplaceEditor* m_text = nullptr;
    FloatingToolbar* m_toolbar = nullptr;
    FrameNameInplaceEditor* m_frameName = nullptr;
    Editor* m_editor = nullptr;
};

} // namespace brivo
