#pragma once

// A toolbar floating next to the selection: hidden while nothing (or the
// page) is selected, while the selection is off screen and while a drag runs.

#include "engine/model/EventEmitter.h"
#include "engine/model/core.h"
#include "engine/view/FloatingPlacement.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace brivo {

class Editor;
class Shape;

class FloatingToolbar : public QWidget {
    Q_OBJECT
public:
    explicit FloatingToolbar(QWidget* parent = nullptr);
    ~FloatingToolbar() override;

    void setEditor(Editor* editor);
    // The content shown; the toolbar takes it as a child.
    void setToolbar(QWidget* toolbar);
    QWidget* toolbar() const { return m_toolbar; }
    void setDistance(double distance);
    std::function<void(bool)> onMove;

    // Shows or hides and places the toolbar from the editor's state.
    void refresh();

private:
    void disconnectEditor();

    Editor* m_editor = nullptr;
    QWidget* m_toolbar = nullptr;
    double m_distance = kFloatingDistance;
    Point m_origin { 0, 0 };
    double m_scale = 1;
    bool m_dragging = false;
    std::vector<std::shared_ptr<Shape>> m_selection;
    // The selection holds the page or the document, over which no toolbar floats.
    bool m_holdsPage = false;
    std::vector<std::function<void()>> m_disconnect;
};

} // namespace brivo
