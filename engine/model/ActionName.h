/*
 * Defines each action name as a compile-time view of a string literal and gathers them in one
 * array for code that needs to walk the set. The literals live as long as the program, so a view
 * can be copied and kept freely. Action stores its name as std::string, which a view does not
 * convert to implicitly: a caller writes std::string(ActionName::MOVE).
 */
#pragma once

// Names of undoable actions, one per user gesture.

#include <array>
#include <string_view>

namespace brivo::ActionName {

// Views compare by characters, not by address, so a name read from elsewhere equals the constant
// when the text matches exactly, including case.
inline constexpr std::string_view UNKNOWN = "unknown";
inline constexpr std::string_view INSERT = "insert";
inline constexpr std::string_view UPDATE = "update";
inline constexpr std::string_view DELETE = "delete";
inline constexpr std::string_view CUT = "cut";
inline constexpr std::string_view PASTE = "paste";
inline constexpr std::string_view DUPLICATE = "duplicate";
inline constexpr std::string_view MOVE = "move";
// Values of several words use hyphens where the identifiers have underscores, so lowercasing an
// identifier does not give its value.
inline constexpr std::string_view MOVE_ANCHOR = "move-anchor";
inline constexpr std::string_view ROTATE = "rotate";
inline constexpr std::string_view RESIZE = "resize";
inline constexpr std::string_view REPATH = "repath";
inline constexpr std::string_view RECONNECT = "reconnect";
inline constexpr std::string_view EDIT_TEXT = "edit-text";
inline constexpr std::string_view GROUP = "group";
inline constexpr std::string_view UNGROUP = "ungroup";
inline constexpr std::string_view ADD_PAGE = "add-page";
inline constexpr std::string_view REMOVE_PAGE = "remove-page";
inline constexpr std::string_view REORDER_PAGE = "reorder-page";
inline constexpr std::string_view DUPLICATE_PAGE = "duplicate-page";
inline constexpr std::string_view BRING_FORWARD = "bring-forward";
inline constexpr std::string_view SEND_BACKWARD = "send-backward";
inline constexpr std::string_view BRING_TO_FRONT = "bring-to-front";
inline constexpr std::string_view SEND_TO_BACK = "send-to-back";
inline constexpr std::string_view ALIGN_LEFT = "align-left";
inline constexpr std::string_view ALIGN_CENTER = "align-center";
inline constexpr std::string_view ALIGN_RIGHT = "align-right";
inline constexpr std::string_view ALIGN_TOP = "align-top";
inline constexpr std::string_view ALIGN_MIDDLE = "align-middle";
inline constexpr std::string_view ALIGN_BOTTOM = "align-bottom";
inline constexpr std::string_view DISTRIBUTE_HORIZONTALLY = "distribute-horizontally";
inline constexpr std::string_view DISTRIBUTE_VERTICALLY = "distribute-vertically";

// A new name must be added here by hand, and the size raised with it. An extra entry with the size
// left at 32 fails to compile, but a size of 33 with 32 entries compiles and leaves an empty view
// at index 32.
inline constexpr std::array<std::string_view, 32> all {
    UNKNOWN,
    INSERT,
    UPDATE,
    DELETE,
    CUT,
    PASTE,
    DUPLICATE,
    MOVE,
    MOVE_ANCHOR,
    ROTATE,
    RESIZE,
    REPATH,
    RECONNECT,
    EDIT_TEXT,
    GROUP,
    UNGROUP,
    ADD_PAGE,
    REMOVE_PAGE,
    REORDER_PAGE,
    DUPLICATE_PAGE,
    BRING_FORWARD,
    SEND_BACKWARD,
    BRING_TO_FRONT,
    SEND_TO_BACK,
    ALIGN_LEFT,
    ALIGN_CENTER,
    ALIGN_RIGHT,
    ALIGN_TOP,
    ALIGN_MIDDLE,
    ALIGN_BOTTOM,
    DISTRIBUTE_HORIZONTALLY,
    DISTRIBUTE_VERTICALLY,
};

} // namespace brivo::ActionName
