/*
 * Holds hand-drawn vector icons as constant text and hands them out as read-only views. Two tables
 * pair a name with SVG elements that have no root of their own; svg() in Icons.cpp finds a row by
 * name and wraps it in a root that sets size, view box, stroke colour and width. The logo is a
 * complete document and skips that step. Nothing here changes at run time, and the views point at
 * string literals, so they stay valid for the whole run of the program.
 */
#include "app/ui/icons/IconDrawings.h"

namespace brivo::ui::icons {

namespace {

// A body inherits an empty fill and its stroke from the root that wrap() writes, so a shape is an
// outline unless it sets its own fill, and StrokeWidthIcon keeps its three widths whatever the
// options ask. A body must not contain a closing parenthesis followed by a double quote, since
// that ends the raw string. Round caps lengthen dashes by the stroke width: at width 2 the dotted
// pattern 1 4 shows marks 3 long with gaps of 2, and the dashed 4 7 shows marks 6 long with gaps
// of 5.
const Drawing kOwnIcons[] = {
    { "ConnectorToolIcon",
        R"(<path d="M7 17L17 7" stroke-linecap="round"/><circle cx="5" cy="19" r="2"/><circle cx="19" cy="5" r="2"/>)" },
    { "LineToolIcon", R"(<path d="M4 20L20 4" stroke-linecap="round"/>)" },
    { "StrokeWidthIcon",
        R"(<path d="M4 6H20" stroke-width="1.5"/><path d="M4 11H20" stroke-width="2"/><path d="M4 17H20" stroke-width="3.5"/>)" },
    { "SolidStrokeIcon", R"(<path d="M4 12H20" stroke-linecap="round"/>)" },
    { "DottedStrokeIcon", R"(<path d="M4 12H20" stroke-linecap="round" stroke-dasharray="1 4"/>)" },
    { "DashedStrokeIcon", R"(<path d="M4 12H20" stroke-linecap="round" stroke-dasharray="4 7"/>)" },
    { "CornerRadiusIcon", R"(<path d="M5 6H12A6 6 0 0 1 18 12V19"/>)" },
    { "BordersIcon", R"(<path d="M6 3H18M6 21H18M3 6V18M21 6V18"/>)" },
    { "StraightLineIcon", R"(<polyline points="4.125 11 12 5 19 20" stroke-linecap="round"/>)" },
    { "CurvedLineIcon",
        R"(<path d="M18.7538 19.4308C18.1351 8.65773 12.1567 -3.01076 4 11" stroke-linecap="round"/>)" },
    { "FillNoneIcon", R"(<rect x="5" y="5" width="14" height="14" rx="1"/>)" },
    { "FillSolidIcon", R"(<rect x="5" y="5" width="14" height="14" rx="1" fill="currentColor"/>)" },
    { "FillHachureIcon",
        R"(<rect x="5" y="5" width="14" height="14" rx="1"/><path d="M13 5L5 13M18 6L6 18M19 11L11 19" stroke-linecap="round"/>)" },
    { "FillCrossHatchIcon",
        R"(<rect x="5" y="5" width="14" height="14" rx="1"/><path d="M13 5L5 13M18 6L6 18M19 11L11 19M11 5L19 13M6 6L18 18M5 11L13 19" stroke-linecap="round"/>)" },
    { "RoughnessNoneIcon",
        R"(<polyline points="9.5 3.5 4 13 16.5 5 8 19 19.5 11.5 16 19.5" stroke-linecap="round" stroke-linejoin="round"/>)" },
    { "RoughnessLowIcon",
        R"(<path d="M9.5 3.5C8.2 6.4 5.1 9.6 4 13C8.6 10.9 12.1 7.1 16.5 5C13.9 9.2 10.2 14.6 8 19C11.4 16.2 16.1 14.3 19.5 11.5C18.6 14.3 16.8 16.9 16 19.5" stroke-linecap="round"/>)" },
    { "RoughnessHighIcon",
        R"(<path d="M9.5 3.5C8.2 6.4 5.1 9.6 4 13C8.6 10.9 12.1 7.1 16.5 5C13.9 9.2 10.2 14.6 8 19C11.4 16.2 16.1 14.3 19.5 11.5C18.6 14.3 16.8 16.9 16 19.5" stroke-linecap="round"/><path d="M10.4 3.1C8.6 6.9 6.2 9.1 4.6 13.6C8.1 10.2 12.9 7.8 16.1 5.7C14.6 9.9 9.6 13.8 8.6 18.5C12.1 16.9 15.2 13.6 19.1 12.2C18.1 14.6 17.4 17.4 16.4 19.9" stroke-linecap="round"/>)" },
    { "TextAlignTopIcon",
        R"(<path d="M13 4H21M13 9H21M13 14H21M6 6V20M3 7L6 4L9 7" stroke-linecap="round"/>)" },
    { "TextAlignMiddleIcon",
        R"(<path d="M13 7H21M13 12H21M13 17H21M6 3V10M9 7L6 10L3 7M6 14V21M3 17L6 14L9 17" stroke-linecap="round"/>)" },
    { "TextAlignBottomIcon",
        R"(<path d="M13 10H21M13 15H21M13 20H21M6 6V20M9 17L6 20L3 17" stroke-linecap="round"/>)" },
    { "BringToFrontIcon",
        R"(<rect x="6" y="4" width="9" height="9" fill="currentColor"/><path d="M11 13V18H20V9H15V13Z"/>)" },
    { "BringForwardIcon",
        R"(<rect x="6" y="4" width="9" height="9" fill="currentColor"/><path d="M11 13V18H20V9H15V13Z"/><path d="M9 22L2 15M2 18V15H5" stroke-linecap="round"/>)" },
    { "SendToBackIcon",
        R"(<rect x="6" y="4" width="9" height="9"/><path d="M11 13V18H20V9H15V13Z" fill="currentColor"/>)" },
    { "SendBackwardIcon",
        R"(<rect x="6" y="4" width="9" height="9"/><path d="M11 13V18H20V9H15V13Z" fill="currentColor"/><path d="M2 15L9 22M6 22H9V19" stroke-linecap="round"/>)" },
    { "MaximizeIcon",
        R"(<rect x="3" y="3" width="18" height="18" rx="2"/><rect x="3" y="9" width="12" height="12" rx="2"/>)" },
};

// Lines have round caps; bars and forks too; other marks keep square ends.
const Drawing kLineEnds[] = {
    { "flat", R"(<path d="M3 12H21" stroke-linecap="round"/>)" },
    { "arrow", R"(<path d="M3 12H20" stroke-linecap="round"/><path d="M12 6L20 12L12 18"/>)" },
    { "solid-arrow",
        R"(<path d="M3 12H20" stroke-linecap="round"/><path d="M20 12L16 8L16 16Z" fill="currentColor"/>)" },
    { "triangle", R"(<path d="M3 12H12" stroke-linecap="round"/><path d="M12 6L20 12L12 18Z"/>)" },
    { "triangle-filled",
        R"(<path d="M3 12H12" stroke-linecap="round"/><path d="M12 6L20 12L12 18Z" fill="currentColor"/>)" },
    { "diamond", R"(<path d="M3 12H9" stroke-linecap="round"/><path d="M15 8L21 12L15 16L9 12Z"/>)" },
    { "diamond-filled",
        R"(<path d="M3 12H9" stroke-linecap="round"/><path d="M15 8L21 12L15 16L9 12Z" fill="currentColor"/>)" },
    { "plus", R"(<path d="M3 12H21M17 8V16" stroke-linecap="round"/>)" },
    { "circle", R"(<path d="M3 12H13" stroke-linecap="round"/><circle cx="17" cy="12" r="4"/>)" },
    { "circle-plus",
        R"(<path d="M4 12H21M17 8V16" stroke-linecap="round"/><circle cx="17" cy="12" r="4"/>)" },
    { "circle-filled",
        R"(<path d="M4 12H13" stroke-linecap="round"/><circle cx="17" cy="12" r="4" fill="currentColor"/>)" },
    { "crowfoot-one", R"(<path d="M3 12H21M17 8V16" stroke-linecap="round"/>)" },
    { "crowfoot-only-one", R"(<path d="M3 12H21M14 8V16M18 8V16" stroke-linecap="round"/>)" },
    { "crowfoot-zero-one",
        R"(<path d="M3 12H6M14 12H21M18 8V16" stroke-linecap="round"/><circle cx="10" cy="12" r="4"/>)" },
    { "crowfoot-many", R"(<path d="M3 12H21M21 8L14 12L21 16" stroke-linecap="round"/>)" },
    { "crowfoot-one-many", R"(<path d="M3 12H21M21 8L14 12L21 16M13 8V16" stroke-linecap="round"/>)" },
    { "crowfoot-zero-many",
        R"(<path d="M3 12H6M14 12H21M21 8L15 12L21 16" stroke-linecap="round"/><circle cx="10" cy="12" r="4"/>)" },
    { "cross", R"(<path d="M3 12H19" stroke-linecap="round"/><path d="M11 9L17 15M17 9L11 15"/>)" },
    { "dot",
        R"(<path d="M4 12H20" stroke-linecap="round"/><circle cx="19" cy="12" r="3" fill="currentColor" stroke="none"/>)" },
    { "bar", R"(<path d="M3 12H21M21 8V16" stroke-linecap="round"/>)" },
    { "square", R"(<path d="M3 12H13" stroke-linecap="round"/><rect x="13" y="8" width="8" height="8"/>)" },
};

// A stem with eight pale green leaves and one yellow one at the tip.
constexpr std::string_view kLogo
    = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="256" height="256" viewBox="0 0 256 256" fill="none" stroke-width="12" stroke-linecap="round" stroke-linejoin="round" stroke-miterlimit="10">
<defs><path id="leaf" d="M0 0C14 -22 44 -30 70 -22C58 4 28 16 0 0Z"/></defs>
<g stroke="#30A46C" fill="#D6F1DF">
<use xlink:href="#leaf" transform="translate(128 200) rotate(-20)"/>
<use xlink:href="#leaf" transform="translate(128 200) scale(-1 1) rotate(-20)"/>
<use xlink:href="#leaf" transform="translate(128 160) rotate(-25)"/>
<use xlink:href="#leaf" transform="translate(128 160) scale(-1 1) rotate(-25)"/>
<use xlink:href="#leaf" transform="translate(128 120) rotate(-30) scale(0.9)"/>
<use xlink:href="#leaf" transform="translate(128 120) scale(-1 1) rotate(-30) scale(0.9)"/>
<use xlink:href="#leaf" transform="translate(128 84) rotate(-35) scale(0.75)"/>
<use xlink:href="#leaf" transform="translate(128 84) scale(-1 1) rotate(-35) scale(0.75)"/>
</g>
<path d="M128 244C126 190 130 120 128 60" stroke="#000000"/>
<path d="M128 60C112 46 110 24 128 12C146 24 144 46 128 60Z" stroke="#E5484D" fill="#FFF394"/>
</svg>)svg";

} // namespace

// The span takes its length from the array, so a new row needs no count changed here. The search
// runs in row order, so the first of two equal names wins.
std::span<const Drawing> ownIcons()
{
    // has() and svg() look here before the icon set, so a row named like a set icon hides that
    // one.
    return kOwnIcons;
}
// An unfilled mark does not hide the line behind it, so the line has to stop at its edge: in
// crowfoot-zero-one the circle at 10 with radius 4 covers 6 to 14, and the line runs from 3 to 6
// and again from 14 to 21. In circle-plus the line runs on through the circle to form the plus.
std::span<const Drawing> lineEndIcons()
{
    // The flat row must stay, because svg() falls back to it for an unknown type and reads its
    // body straight away.
    return kLineEnds;
}
// The raw string carries the delimiter svg because its transform attributes contain a closing
// parenthesis followed by a double quote, which would end a plain raw string early.
std::string_view logoSvg()
{
    // Transforms apply from right to left, so the left leaf of each pair is rotated like its twin,
    // then mirrored by scale(-1 1), and only then moved to the stem at x 128.
    return kLogo;
}

} // namespace brivo::ui::icons
