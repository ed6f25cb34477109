#pragma once

// Engine-wide constants and small value tables.

#include <string_view>

namespace brivo {

inline constexpr double SNAP_DISTANCE = 6;
inline constexpr double LINE_SELECTION_THRESHOLD = SNAP_DISTANCE;
inline constexpr double STRAIGHT_ANGLE_TOLERANCE = 10; // degrees
inline constexpr double CONTROL_POINT_HALF_SIZE = 4; // screen pixels, times the canvas px
inline constexpr double ROTATION_SNAP_ANGLE = 15; // degrees
inline constexpr double DRAG_THRESHOLD = 3;
inline constexpr double DEFAULT_FONT_SIZE = 16;

// CSS cursor values. The two image cursors carry the placeholder "{{angle}}",
// replaced by the handle's angle before the cursor is set.
namespace Cursor {
extern const std::string_view RESIZE;
extern const std::string_view ROTATE;
inline constexpr std::string_view DEFAULT = "default";
inline constexpr std::string_view CROSSHAIR = "crosshair";
inline constexpr std::string_view GRAB = "grab";
inline constexpr std::string_view GRABBING = "grabbing";
inline constexpr std::string_view MOVE = "move";
inline constexpr std::string_view POINTER = "pointer";
inline constexpr std::string_view ANGLE_PLACEHOLDER = "{{angle}}";
} // namespace Cursor

// Pointer-event buttons, numbered as the platform numbers them.
enum class MouseButton : int { Left = 0, Middle = 1, Right = 2, Back = 3, Forward = 4, LostRelease = -1 };

namespace Mouse {
inline constexpr MouseButton BUTTON1 = MouseButton::Left;
inline constexpr MouseButton BUTTON2 = MouseButton::Middle;
inline constexpr MouseButton BUTTON3 = MouseButton::Right;
// The button of a release the canvas never saw (made outside it, or the
// focus went): its steps run with the next move without buttons.
inline constexpr MouseButton LOST_RELEASE = MouseButton::LostRelease;
} // namespace Mouse

// Colour tokens, resolved per theme by the drawing layer.
namespace Color {
inline constexpr std::string_view BACKGROUND = "$background";
inline constexpr std::string_view FOREGROUND = "$foreground";
inline constexpr std::string_view TRANSPARENT = "$transparent";
inline constexpr std::string_view BLANK = "$slate2";
inline constexpr std::string_view CANVAS = "$background";
inline constexpr std::string_view GRID = "$slate4";
inline constexpr std::string_view SELECTION = "$blue10";
inline constexpr std::string_view BORDER = "$slate9";
} // namespace Color

// Handle positions on a shape's enclosure.
namespace ControllerPosition {
inline constexpr std::string_view TOP = "t";
inline constexpr std::string_view RIGHT = "r";
inline constexpr std::string_view BOTTOM = "b";
inline constexpr std::string_view LEFT = "l";
inline constexpr std::string_view LEFT_TOP = "lt";
inline constexpr std::string_view RIGHT_TOP = "rt";
inline constexpr std::string_view RIGHT_BOTTOM = "rb";
inline constexpr std::string_view LEFT_BOTTOM = "lb";
} // namespace ControllerPosition

} // namespace brivo
