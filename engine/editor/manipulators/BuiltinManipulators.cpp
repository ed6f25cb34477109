/*
 * Builds a manipulator for each built-in shape type and hands it to the manager. Each fill
 * function adds the controllers for one family of types, with small helpers for the runs that
 * several families share, and the table at the end ties type names to fill functions. The sequence
 * of add calls is the priority of the controllers, so moving a line can change which one answers
 * the pointer.
 */
#include "engine/editor/manipulators/BuiltinManipulators.h"

#include "engine/editor/manipulators/AnchorMoveController.h"
#include "engine/editor/manipulators/AnchorPositionController.h"
#include "engine/editor/manipulators/BoxMoveController.h"
#include "engine/editor/manipulators/BoxSizeController.h"
#include "engine/editor/manipulators/ConnectorMoveController.h"
#include "engine/editor/manipulators/ConnectorReconnectController.h"
#include "engine/editor/manipulators/CreateConnectorController.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/manipulators/PathMidpointController.h"
#include "engine/editor/manipulators/PathPointController.h"
#include "engine/editor/manipulators/RotateController.h"
#include "engine/editor/manipulators/SelectionMoveController.h"
#include "engine/editor/manipulators/SelectionSizeController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brivo {
namespace {

using Fill = std::function<void(Manipulator&)>;

const char* const CORNERS[] = { "lt", "rt", "rb", "lb" };

// Corners are told from edges by the length of the name: "lt" has two letters, "t" has one.
// scaleCorners therefore reaches only the corner handles, while scaleChildren applies to each
// handle in the list.
void sizes(Manipulator& m, std::initializer_list<const char*> positions, bool scaleCorners = false,
    bool scaleChildren = false)
{
    for (const char* p : positions) {
        const bool corner = std::string_view(p).size() == 2;
        m.add<BoxSizeController>(BoxSizeControllerOptions { p, scaleCorners && corner, scaleChildren });
    }
}

void creates(Manipulator& m)
{
    for (const char* p : { "t", "b", "l", "r" })
        m.add<CreateConnectorController>(CreateConnectorControllerOptions { p });
}

// Rotation, then the moves: an anchored box by its anchor, any other by its body.
void rotateAndMoves(Manipulator& m)
{
    // The move controllers can sit side by side because their active checks divide the work:
    // BoxMoveController refuses a box anchored on a shape, which is the case the two anchor
    // controllers take.
    m.add<RotateController>();
    m.add<AnchorMoveController>();
    m.add<AnchorPositionController>();
    m.add<BoxMoveController>();
}

void boxControllers(Manipulator& m)
{
    sizes(m, { "t", "r", "b", "l", "lt", "rt", "rb", "lb" });
    rotateAndMoves(m);
    creates(m);
}

// Text has no top or bottom handle. Its corners scale the font with the box, while the left and
// right handles change the width without scaling.
void textControllers(Manipulator& m)
{
    sizes(m, { "l", "r", "lt", "rt", "rb", "lb" }, true);
    rotateAndMoves(m);
    creates(m);
}

// The point handles come first, so they take precedence over the resize handles and the body. For
// a path with two points or with its points being edited, the resize handles are inactive anyway.
void lineControllers(Manipulator& m)
{
    m.add<PathPointController>();
    m.add<PathMidpointController>();
    m.add<RotateController>();
    sizes(m, { "t", "r", "b", "l", "lt", "rt", "rb", "lb" }, true);
    m.add<BoxMoveController>();
}

// A connector gets no resize or rotate handles; it is changed through its ends, its points or a
// move of the whole line. That move comes last so that the handles on the line are asked before
// it.
void connectorControllers(Manipulator& m)
{
    m.add<ConnectorReconnectController>();
    m.add<PathPointController>(PathPointControllerOptions { true });
    m.add<PathMidpointController>();
    m.add<ConnectorMoveController>();
}

void groupControllers(Manipulator& m)
{
    // A group has corners only, and scaling them keeps the ratio, so the children mapped into the
    // new box are not stretched out of proportion.
    sizes(m, { "lt", "rt", "rb", "lb" }, true, true);
    m.add<RotateController>();
    m.add<BoxMoveController>();
}

void embedControllers(Manipulator& m)
{
    sizes(m, { "t", "b", "l", "r", "lt", "rt", "rb", "lb" }, true);
    m.add<BoxMoveController>();
    creates(m);
}

// These serve several selected shapes at once, where the controllers for a single shape are
// inactive because they require a selection of exactly one.
void selectionControllers(Manipulator& m)
{
    for (const char* p : CORNERS)
        m.add<SelectionSizeController>(SelectionSizeControllerOptions { p });
    m.add<SelectionMoveController>();
}

void mirrorControllers(Manipulator& m)
{
    // With corners only and scaling on, each resize keeps the proportions.
    sizes(m, { "lt", "rt", "rb", "lb" }, true);
    rotateAndMoves(m);
    creates(m);
}

struct Row {
    std::vector<const char*> types;
    Fill fill;
};

} // namespace

void registerBuiltinManipulators(ManipulatorManager& manager)
{
    // Each type name appears in one row only, so the order of the rows does not matter; the order
    // inside the fill functions does.
    const Row rows[] = {
        { { "Rectangle", "Ellipse", "Image", "Frame", "Icon" }, boxControllers },
        { { "Text" }, textControllers },
        { { "Connector" }, connectorControllers },
        { { "Line", "Freehand", "Highlighter" }, lineControllers },
        { { "Group" }, groupControllers },
        { { "Embed" }, embedControllers },
        { { "selections" }, selectionControllers },
        { { "Mirror" }, mirrorControllers },
    };
    // One instance per type name, so types that share a table share no drag state.
    for (const Row& row : rows) {
        for (const char* type : row.types) {
            auto m = std::make_unique<Manipulator>();
            // The controllers are added before define, because the move there passes ownership to
            // the manager and leaves m empty.
            row.fill(*m);
            manager.define(type, std::move(m));
        }
    }
}

} // namespace brivo
