#pragma once

// The value tables of shape fields. Fields hold these texts, and documents store them.

#include <string>
#include <string_view>
#include <vector>

namespace brivo {

namespace ScriptId {
inline constexpr std::string_view RENDER = "render";
inline constexpr std::string_view OUTLINE = "outline";
inline constexpr std::string_view VIEWPORT = "viewport";
} // namespace ScriptId

namespace Movable {
inline constexpr std::string_view NONE = "none";
inline constexpr std::string_view HORZ = "horz";
inline constexpr std::string_view VERT = "vert";
inline constexpr std::string_view FREE = "free";
inline constexpr std::string_view PARENT = "parent";
} // namespace Movable

namespace Sizable {
inline constexpr std::string_view NONE = "none";
inline constexpr std::string_view HORZ = "horz";
inline constexpr std::string_view VERT = "vert";
inline constexpr std::string_view FREE = "free";
inline constexpr std::string_view RATIO = "ratio";
} // namespace Sizable

namespace BorderPosition {
inline constexpr std::string_view CENTER = "center";
inline constexpr std::string_view INSIDE = "inside";
inline constexpr std::string_view OUTSIDE = "outside";
} // namespace BorderPosition

namespace LineType {
inline constexpr std::string_view STRAIGHT = "straight";
inline constexpr std::string_view CURVE = "curve";
} // namespace LineType

namespace HorzAlign {
inline constexpr std::string_view LEFT = "left";
inline constexpr std::string_view RIGHT = "right";
inline constexpr std::string_view CENTER = "center";
} // namespace HorzAlign

namespace VertAlign {
inline constexpr std::string_view TOP = "top";
inline constexpr std::string_view MIDDLE = "middle";
inline constexpr std::string_view BOTTOM = "bottom";
} // namespace VertAlign

// Every value of each table, in table order (the enum readers and the schema use them).
namespace ShapeTables {
const std::vector<std::string>& movable();
const std::vector<std::string>& sizable();
const std::vector<std::string>& fillStyle();
const std::vector<std::string>& borderPosition();
const std::vector<std::string>& lineType();
const std::vector<std::string>& lineEndType();
const std::vector<std::string>& horzAlign();
const std::vector<std::string>& vertAlign();
} // namespace ShapeTables

} // namespace brivo
