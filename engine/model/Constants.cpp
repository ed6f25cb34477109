/*
 * Builds two CSS cursor values as single string literals, each an inline SVG with an angle
 * placeholder still to be filled in. Including the header matters: its extern declarations give
 * these const objects external linkage. Inside the URL, %23 stands for # and %25 for a percent
 * sign, since a bare # would start a fragment.
 */
#include "engine/model/Constants.h"

namespace brivo::Cursor {

// 19 x 19 images: a black 1-unit figure over the same figure in white at width
// 3, with a soft shadow, turned by the handle angle about (9, 9).
#define BRIVO_CURSOR(figureWhite, figureBlack)                                                               \
    "url(\"data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg' width='19' height='19' "          \
    "viewBox='0 0 19 19'><defs><filter id='s' x='-50%25' y='-50%25' width='200%25' height='200%25'>"         \
    "<feDropShadow dx='0' dy='0' stdDeviation='0.5' flood-color='black' flood-opacity='0.5'/></filter>"      \
    "<clipPath id='c'><rect width='19' height='19'/></clipPath></defs><g clip-path='url(%23c)'>"             \
    "<g transform='rotate({{angle}} 9 9)' filter='url(%23s)' fill='none' stroke-linecap='round' "            \
    "stroke-linejoin='round'><path d='" figureWhite                                                          \
    "' stroke='white' stroke-width='3'/><path d='" figureBlack                                               \
    "' stroke='black' stroke-width='1'/></g></g></svg>\") 9 9, pointer"

// At angle 0 this is a vertical double arrow; the white heads span x 6 to 13, the black ones 7 to
// 12.
const std::string_view RESIZE = BRIVO_CURSOR("M9.5 2.5V16.5M6 6L9.5 2.5L13 6M6 13L9.5 16.5L13 13",
    "M9.5 2.5V16.5M7 5L9.5 2.5L12 5M7 14L9.5 16.5L12 14");
// The radius 6 arc joins x 15.5 and 3.5, a half circle over the top with both heads pointing down.
const std::string_view ROTATE = BRIVO_CURSOR("M15.5 10A6 6 0 0 0 3.5 10M12 7L15.5 10.5L19 7M0 7L3.5 10.5L7 7",
    "M15.5 10A6 6 0 0 0 3.5 10M13 8L15.5 10.5L18 8M1 8L3.5 10.5L6 8");

#undef BRIVO_CURSOR

} // namespace brivo::Cursor
