#pragma once

// An editor over a small page and a controller whose drag the snappers
// correct, moved by document points as a pointer would move it.

#include "../EditorTestEnv.h"
#include "engine/editor/manipulators/Controller.h"

#include <memory>

namespace brivo::test {

class DragController : public Controller {
public:
    DragController()
        : Controller(nullptr)
    { }
};

class SnapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        editor = std::make_unique<Editor>();
        editor->setSize(800, 600);
    }
    void load(const std::string& children)
    {
        editor->loadFromJSON(pageJson(children));
        editor->setOrigin(0, 0);
    }
    Shape& shape(const std::string& id) { return *shapeById(*editor, id); }

    // A press at the document point: every delta 0.
    void press(Shape& target, const Point& gcs, Controller* controller = nullptr)
    {
        Controller& c = controller ? *controller : drag;
        c.reset();
        c.dragging = true;
        c.dragStartPointGCS = gcs;
        c.dragStartPoint = target.localCoordTransformRev(gcs, true);
        c.dragStartPointCCS = editor->canvas.globalCoordTransform(gcs);
        c.dragPrevPoint = c.dragPoint = c.dragStartPoint;
        c.dragPrevPointGCS = c.dragPointGCS = gcs;
        c.dragPrevPointCCS = c.dragPointCCS = c.dragStartPointCCS;
    }
    // A move to the document point, before any snapper runs.
    void moveTo(Shape& target, const Point& gcs, Controller* controller = nullptr)
    {
        Controller& c = controller ? *controller : drag;
        c.dragPrevPoint = c.dragPoint;
        c.dragPrevPointGCS = c.dragPointGCS;
        c.dragPrevPointCCS = c.dragPointCCS;
        c.setDragPointGCS(*editor, target, gcs);
    }

    std::unique_ptr<Editor> editor;
    DragController drag;
};

} // namespace brivo::test
