/*
 * Draws icon items given as JSON by mapping their coordinates into a box and passing them to a
 * recorder. renderIconItems derives one scale and offset from the box and view size, and
 * renderIconItem applies them to an item, choosing the figure by its cmd. An item with an unknown
 * cmd or without a value it needs is skipped, and the others still go through. Colour is state of
 * the recorder: the draw calls take none, so it is set just before each, and fills go before
 * strokes so that the outline stays on top.
 */
#include "engine/render/IconItem.h"

#include <cmath>
#include <optional>

namespace brivo {

namespace {

// Missing, non-numeric and non-finite values all count as no value, so callers need only one test.
std::optional<double> number(const Json& item, const char* key)
{
    auto it = item.find(key);
    if (it == item.end() || !it->is_number())
        return std::nullopt;
    double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The item's paint: "none" skips it, "currentColor" is the shape's own colour.
std::optional<std::string> paint(
    const Json& item, const char* key, const char* fallback, const std::string& current)
{
    // A value that is not text counts as missing and takes the fallback, which is read like a
    // given value: a fallback of "none" also means no paint.
    auto it = item.find(key);
    std::string value = it != item.end() && it->is_string() ? it->get<std::string>() : fallback;
    if (value == "none")
        return std::nullopt;
    return value == "currentColor" ? current : value;
}

// One bad point rejects the whole list, since leaving it out would change the figure. Numbers
// after the first two of a point are ignored, and an empty list gives an empty path.
std::optional<Path> mapPoints(const Json& item, Point offset, Point scale)
{
    auto it = item.find("points");
    if (it == item.end() || !it->is_array())
        return std::nullopt;
    Path path;
    for (const Json& p : *it) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
            return std::nullopt;
        double x = p[0].get<double>(), y = p[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y))
            return std::nullopt;
        path.push_back({ x * scale[0] + offset[0], y * scale[1] + offset[1] });
    }
    return path;
}

// Which numbers of an item are x and y coordinates: 'x', 'y', or 'l' for a plain length in x, 'k' kept.
const char* roles(char letter)
{
    switch (letter) {
    case 'M':
    case 'L':
    case 'T':
    case 'm':
    case 'l':
    case 't':
        return "xy";
    case 'H':
    case 'h':
        return "x";
    case 'V':
    case 'v':
        return "y";
    case 'C':
    case 'c':
        return "xyxyxy";
    case 'S':
    case 's':
    case 'Q':
    case 'q':
        return "xyxy";
    case 'A':
    case 'a':
        return "lLkkkxy"; // radius x, radius y, rotation and flags kept, end point
    default:
        return nullptr;
    }
}

} // namespace

// With scale 2 and offset 10 on both axes, ["L", 3, 4] becomes ["L", 16, 18] while ["l", 3, 4]
// becomes ["l", 6, 8]: a relative step starts from a point that already carries the offset. A
// value that is not an array comes back as it is.
Json mapIconPathItems(const Json& items, Point offset, Point scale)
{
    if (!items.is_array())
        return items;
    Json out = Json::array();
    for (const Json& item : items) {
        const char* r = nullptr;
        if (item.is_array() && !item.empty() && item[0].is_string()
            && item[0].get_ref<const std::string&>().size() == 1)
            r = roles(item[0].get_ref<const std::string&>()[0]);
        if (!r) {
            out.push_back(item); // Z, z and anything the recorder will reject
            continue;
        }
        bool relative = std::islower(static_cast<unsigned char>(item[0].get_ref<const std::string&>()[0]));
        // Starting from a copy keeps the letter, rotation and flags, and whatever lies beyond the
        // numbers the letter takes.
        Json mapped = item;
        // Role i belongs to entry i + 1, as entry 0 is the letter; the loop ends with the shorter
        // of the two.
        for (size_t i = 0; r[i] && i + 1 < item.size(); ++i) {
            if (!item[i + 1].is_number())
                continue;
            double v = item[i + 1].get<double>();
            switch (r[i]) {
            case 'x':
                mapped[i + 1] = relative ? v * scale[0] : v * scale[0] + offset[0];
                break;
            case 'y':
                mapped[i + 1] = relative ? v * scale[1] : v * scale[1] + offset[1];
                break;
            // Radii are lengths, so they are scaled for both letter cases but not offset.
            case 'l':
                mapped[i + 1] = v * scale[0];
                break;
            case 'L':
                mapped[i + 1] = v * scale[1];
                break;
            default:
                break;
            }
        }
        out.push_back(std::move(mapped));
    }
    return out;
}

void renderIconItem(
    const IconColors& shape, IconRecorder& recorder, Point offset, Point scale, const Json& item, double seed)
{
    if (!item.is_object())
        return;
    auto cmdIt = item.find("cmd");
    if (cmdIt == item.end() || !cmdIt->is_string())
        return;
    const std::string& cmd = cmdIt->get_ref<const std::string&>();
    // Without paints of its own an item is outlined in the shape's stroke colour and not filled.
    std::optional<std::string> fill = paint(item, "fill", "none", shape.fillColor);
    std::optional<std::string> stroke = paint(item, "stroke", "currentColor", shape.strokeColor);
    auto mx = [&](double x) { return x * scale[0] + offset[0]; };
    auto my = [&](double y) { return y * scale[1] + offset[1]; };

    if (cmd == "path") {
        auto d = item.find("d");
        if (d == item.end())
            return;
        Json items = mapIconPathItems(*d, offset, scale);
        if (fill) {
            recorder.setFillColor(*fill);
            recorder.fillPath(items, seed);
        }
        if (stroke) {
            recorder.setStrokeColor(*stroke);
            recorder.strokePath(items, seed);
        }
    } else if (cmd == "rect") {
        auto x = number(item, "x"), y = number(item, "y"), w = number(item, "w"), h = number(item, "h");
        if (!x || !y || !w || !h)
            return;
        // Sizes are scaled without the offset: with x scale 2 and offset 10, x = 1 and w = 4 give
        // left 12 and right 20.
        double left = mx(*x), top = my(*y);
        double right = left + *w * scale[0], bottom = top + *h * scale[1];
        // The corner radius is a single number, so it follows the x scale; without "r" it is 0.
        double radius = number(item, "r").value_or(0) * scale[0];
        if (fill) {
            recorder.setFillColor(*fill);
            recorder.fillRoundRect(left, top, right, bottom, radius, seed);
        }
        if (stroke) {
            recorder.setStrokeColor(*stroke);
            recorder.strokeRoundRect(left, top, right, bottom, radius, seed);
        }
    } else if (cmd == "circle" || cmd == "ellipse") {
        auto cx = number(item, "cx"), cy = number(item, "cy");
        std::optional<double> rx = cmd == "circle" ? number(item, "r") : number(item, "rx");
        std::optional<double> ry = cmd == "circle" ? rx : number(item, "ry");
        if (!cx || !cy || !rx || !ry)
            return;
        // A circle stays round when the icon is stretched.
        double radiusX = *rx * scale[0], radiusY = cmd == "circle" ? radiusX : *ry * scale[1];
        double x = mx(*cx), y = my(*cy);
        if (fill) {
            recorder.setFillColor(*fill);
            recorder.fillEllipse(x - radiusX, y - radiusY, x + radiusX, y + radiusY, seed);
        }
        if (stroke) {
            recorder.setStrokeColor(*stroke);
            recorder.strokeEllipse(x - radiusX, y - radiusY, x + radiusX, y + radiusY, seed);
        }
    } else if (cmd == "line") {
        auto x1 = number(item, "x1"), y1 = number(item, "y1"), x2 = number(item, "x2"),
             y2 = number(item, "y2");
        // A line has no area to fill, so a stroke of "none" leaves nothing to record.
        if (!x1 || !y1 || !x2 || !y2 || !stroke)
            return;
        recorder.setStrokeColor(*stroke);
        recorder.line(mx(*x1), my(*y1), mx(*x2), my(*y2), seed);
    } else if (cmd == "polyline" || cmd == "polygon") {
        std::optional<Path> points = mapPoints(item, offset, scale);
        if (!points)
            return;
        // A fill given to a polyline is ignored.
        if (cmd == "polygon" && fill) {
            recorder.setFillColor(*fill);
            recorder.fillPolygon(*points, seed);
        }
        if (stroke) {
            recorder.setStrokeColor(*stroke);
            if (cmd == "polygon")
                recorder.strokePolygon(*points, seed);
            else
                recorder.polyline(*points, seed);
        }
    }
}

void renderIconItems(const IconColors& shape, IconRecorder& recorder, const Rect& box, double viewWidth,
    double viewHeight, const Json& data, double seed)
{
    if (!data.is_array())
        return;
    // A box 48 wide with a view width of 24 gives scale 2. A view size of 0 gives infinity or NaN,
    // which the test below catches before an item is recorded.
    Point scale = { (box[1][0] - box[0][0]) / viewWidth, (box[1][1] - box[0][1]) / viewHeight };
    if (!std::isfinite(scale[0]) || !std::isfinite(scale[1]) || !std::isfinite(box[0][0])
        || !std::isfinite(box[0][1]))
        return;
    for (const Json& item : data)
        renderIconItem(shape, recorder, box[0], scale, item, seed);
}

} // namespace brivo
