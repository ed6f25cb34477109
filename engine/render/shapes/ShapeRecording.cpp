/*
 * Turns what shapes describe into calls on one MemoCanvas, the memo, which keeps them for a later
 * draw. Plain figures are forwarded with their seed, after corner radii and path items are
 * converted to the recorder's types. Text and icons are laid out by shared renderers that write
 * into the same memo through small adapters. Text work needs memo.canvas for its fonts, so a
 * canvas must be bound before text is measured or rendered. Pictures come from a process-wide
 * cache keyed by their data URL.
 */
#include "engine/render/shapes/ShapeRecording.h"

#include "engine/render/IconItem.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/shapes/ShapeTextMeasure.h"
#include "engine/render/text/TextRender.h"

#include <QByteArray>
#include <map>
#include <mutex>

namespace brivo {

namespace {

Radii radii(const CornerRadii& r)
{
    return Radii(r[0], r[1], r[2], r[3]);
}

// Lets the text layout write into a memo. It serves drawing in renderText and measuring in
// measureText alike, so both read the same font metrics. It holds only a reference and lives for
// one call.
class TextAdapter final : public textLayout::TextRecorder {
public:
    explicit TextAdapter(MemoCanvas& memo)
        : memo(memo)
    { }
    void setFont(const std::string& cssFont) override { memo.setFont(cssFont); }
    textLayout::TextMetric textMetric(const std::string& text) override
    {
        TextMetric m = memo.textMetric(text);
        // The layout has its own TextMetric type, filled here by position: width, height, ascent,
        // descent.
        return { m.width, m.height, m.ascent, m.descent };
    }
    void storeState() override { memo.storeState(); }
    void restoreState() override { memo.restoreState(); }
    void setFontColor(const std::string& color) override { memo.setFontColor(color); }
    void setStrokeColor(const std::string& color) override { memo.setStrokeColor(color); }
    void setStrokeWidth(double width) override { memo.setStrokeWidth(width); }
    void setStrokePattern(const std::vector<double>& pattern) override { memo.setStrokePattern(pattern); }
    void fillText(double x, double y, const std::string& text) override { memo.fillText(x, y, text); }
    void line(double x1, double y1, double x2, double y2, double seed) override
    {
        memo.line(x1, y1, x2, y2, seed);
    }
    MemoCanvas& memo;
};

// Reads path items from JSON of the form [["M", 0, 0], ["L", 10, 5]]. Anything but an array gives
// an empty path, and an item without a leading string is skipped while the rest are kept.
PathItems toPathItems(const Json& items)
{
    PathItems out;
    if (!items.is_array())
        return out;
    for (const Json& item : items) {
        if (!item.is_array() || item.empty() || !item[0].is_string())
            continue;
        PathItem p { item[0].get<std::string>(), {} };
        // A value that is not a number becomes 0 instead of being dropped, so later values keep
        // their places: ["L", null, 5] gives 0 and 5, not 5 alone.
        for (size_t i = 1; i < item.size(); ++i)
            p.values.push_back(item[i].is_number() ? item[i].get<double>() : 0);
        out.push_back(std::move(p));
    }
    return out;
}

// Lets the icon renderer write into a memo. Icon paths arrive as JSON and are converted on each
// call, and an icon's single corner radius is wrapped in the Radii type the memo takes.
class IconAdapter final : public IconRecorder {
public:
    explicit IconAdapter(MemoCanvas& memo)
        : memo(memo)
    { }
    void setFillColor(const std::string& color) override { memo.setFillColor(color); }
    void setStrokeColor(const std::string& color) override { memo.setStrokeColor(color); }
    void fillPath(const Json& items, double seed) override { memo.fillPath(toPathItems(items), seed); }
    void strokePath(const Json& items, double seed) override { memo.strokePath(toPathItems(items), seed); }
    void fillRoundRect(double x1, double y1, double x2, double y2, double r, double seed) override
    {
        memo.fillRoundRect(x1, y1, x2, y2, Radii(r), seed);
    }
    void strokeRoundRect(double x1, double y1, double x2, double y2, double r, double seed) override
    {
        memo.strokeRoundRect(x1, y1, x2, y2, Radii(r), seed);
    }
    void fillEllipse(double x1, double y1, double x2, double y2, double seed) override
    {
        memo.fillEllipse(x1, y1, x2, y2, seed);
    }
    void strokeEllipse(double x1, double y1, double x2, double y2, double seed) override
    {
        memo.strokeEllipse(x1, y1, x2, y2, seed);
    }
    void line(double x1, double y1, double x2, double y2, double seed) override
    {
        memo.line(x1, y1, x2, y2, seed);
    }
    void polyline(const Path& points, double seed) override { memo.polyline(points, seed); }
    void fillPolygon(const Path& points, double seed) override { memo.fillPolygon(points, seed); }
    void strokePolygon(const Path& points, double seed) override { memo.strokePolygon(points, seed); }
    MemoCanvas& memo;
};

// Removes the colour of every text run, so the whole text takes one colour.
void dropRunColors(Json& node)
{
    // An explicit stack replaces recursion, so deeply nested text cannot exhaust the call stack.
    // The order of visits does not matter, since each node is changed on its own.
    std::vector<Json*> stack { &node };
    while (!stack.empty()) {
        Json* n = stack.back();
        stack.pop_back();
        if (!n->is_object())
            continue;
        auto marks = n->find("marks");
        if (marks != n->end() && marks->is_array()) {
            for (Json& mark : *marks) {
                // find is called only on an object; the next line tests is_object again before it
                // uses the result, so marks of other types are passed over.
                auto attrs = mark.is_object() ? mark.find("attrs") : mark.end();
                if (mark.is_object() && attrs != mark.end() && attrs->is_object())
                    attrs->erase("color");
            }
        }
        auto content = n->find("content");
        if (content != n->end() && content->is_array())
            for (Json& child : *content)
                stack.push_back(&child);
    }
}

} // namespace

void ShapeRecording::line(double x1, double y1, double x2, double y2, double seed)
{
    memo.line(x1, y1, x2, y2, seed);
}

void ShapeRecording::strokeRect(double x1, double y1, double x2, double y2, double seed)
{
    memo.strokeRect(x1, y1, x2, y2, seed);
}

void ShapeRecording::strokeRoundRect(
    double x1, double y1, double x2, double y2, const CornerRadii& r, double seed)
{
    memo.strokeRoundRect(x1, y1, x2, y2, radii(r), seed);
}

void ShapeRecording::fillRoundRect(
    double x1, double y1, double x2, double y2, const CornerRadii& r, double seed)
{
    memo.fillRoundRect(x1, y1, x2, y2, radii(r), seed);
}

void ShapeRecording::strokeEllipse(double x1, double y1, double x2, double y2, double seed)
{
    memo.strokeEllipse(x1, y1, x2, y2, seed);
}

void ShapeRecording::fillEllipse(double x1, double y1, double x2, double y2, double seed)
{
    memo.fillEllipse(x1, y1, x2, y2, seed);
}

void ShapeRecording::ellipse(double x1, double y1, double x2, double y2, double seed)
{
    memo.ellipse(x1, y1, x2, y2, seed);
}

void ShapeRecording::polyline(const Path& points, double seed)
{
    memo.polyline(points, seed);
}

void ShapeRecording::strokeCurve(const Path& points, double seed)
{
    memo.strokeCurve(points, seed);
}

void ShapeRecording::fillCurve(const Path& points, double seed)
{
    memo.fillCurve(points, seed);
}

void ShapeRecording::strokePolygon(const Path& points, double seed)
{
    memo.strokePolygon(points, seed);
}

void ShapeRecording::fillPolygon(const Path& points, double seed)
{
    memo.fillPolygon(points, seed);
}

void ShapeRecording::polygon(const Path& points, double seed)
{
    memo.polygon(points, seed);
}

namespace {

// Overload for the model's typed items, beside the JSON one used for icons. The one-letter command
// becomes a one-character string, and the values are taken over without checks.
PathItems toPathItems(const std::vector<ShapePathItem>& items)
{
    PathItems out;
    out.reserve(items.size());
    for (const ShapePathItem& item : items)
        out.push_back({ std::string(1, item.command), item.values });
    return out;
}

} // namespace

void ShapeRecording::strokePath(const std::vector<ShapePathItem>& items, double seed)
{
    memo.strokePath(toPathItems(items), seed);
}

void ShapeRecording::fillRect(double x1, double y1, double x2, double y2, double seed)
{
    memo.fillRect(x1, y1, x2, y2, seed);
}

void ShapeRecording::fillPath(const std::vector<ShapePathItem>& items, double seed)
{
    memo.fillPath(toPathItems(items), seed);
}

void ShapeRecording::strokeArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    memo.strokeArc(cx, cy, r, startDegrees, endDegrees, seed);
}

void ShapeRecording::fillArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    memo.fillArc(cx, cy, r, startDegrees, endDegrees, seed);
}

void ShapeRecording::strokeFreehand(const Path& points, double thinning, double startTaper, double endTaper)
{
    memo.strokeFreehand(points, thinning, startTaper, endTaper);
}

void ShapeRecording::fillText(double x, double y, const std::string& text)
{
    memo.fillText(x, y, text);
}

void ShapeRecording::drawImage(
    const std::string& imageData, double x, double y, double w, double h, const CornerRadii& r)
{
    // The picture is looked up by its text, so shapes that show the same data URL share one
    // CanvasImage while it is in use.
    memo.drawImage(decodeDataUrlImage(imageData), x, y, w, h, radii(r));
}

ShapeTextMetric ShapeRecording::textMetric(const std::string& text)
{
    // Without a canvas there are no fonts to measure with, so all values are zero.
    if (!memo.canvas)
        return {};
    TextMetric m = memo.textMetric(text);
    // ShapeTextMetric has no height, so the fields differ in order from those in TextAdapter.
    return { m.width, m.ascent, m.descent };
}

// Records nothing while no canvas is bound, as the layout has to measure the text before it can
// place lines.
void ShapeRecording::renderText(const ShapeTextBox& box)
{
    if (!memo.canvas)
        return;
    textLayout::TextShape shape = toTextShape(box);
    if (box.ignoreRunColors)
        dropRunColors(shape.text);
    TextAdapter adapter(memo);
    textLayout::renderTextShape(adapter, shape);
}

void ShapeRecording::renderIconItem(const Json& item, const Point& offset, const Point& scale, double seed,
    const std::string& fillColor, const std::string& strokeColor)
{
    IconAdapter adapter(memo);
    // The qualification is needed: inside this method the plain name would find the member, not
    // the free function.
    brivo::renderIconItem({ fillColor, strokeColor }, adapter, offset, scale, item, seed);
}

ShapeCanvas::TextMeasure ShapeRecording::measureText(const ShapeTextBox& box)
{
    if (!memo.canvas)
        return {};
    // Measuring sets fonts; the recording's own font stays for what it draws next.
    const std::string font = memo.font;
    TextAdapter adapter(memo);
    // Measures through the same adapter and the same box conversion that renderText uses, so the
    // measured size agrees with the drawn text.
    TextMeasure m = measureShapeText(adapter, box);
    memo.font = font;
    return m;
}

// Looks in the cache first and otherwise prepares the picture and stores it. The result is never
// null: text that cannot be used gives an empty CanvasImage.
std::shared_ptr<const CanvasImage> decodeDataUrlImage(const std::string& dataUrl)
{
    // Thumbnails draw on worker threads too.
    static std::mutex mutex;
    // Weak pointers keep the cache from holding pictures alive; an entry whose last user is gone
    // counts as a miss.
    static std::map<std::string, std::weak_ptr<const CanvasImage>> cache;
    {
        // The lock is released before the picture is prepared, so slow work does not hold up other
        // threads. Two threads may then prepare the same text at once; the later one replaces the
        // entry, and both pictures stay valid for their holders.
        std::lock_guard lock(mutex);
        auto it = cache.find(dataUrl);
        if (it != cache.end()) {
            if (auto image = it->second.lock())
                return image;
        }
    }
    std::shared_ptr<const CanvasImage> image;
    size_t comma = dataUrl.find(',');
    if (dataUrl.rfind("data:", 0) == 0 && comma != std::string::npos) {
        std::string header = dataUrl.substr(0, comma);
        QByteArray payload
            = QByteArray::fromRawData(dataUrl.data() + comma + 1, qsizetype(dataUrl.size() - comma - 1));
        QByteArray bytes = header.find(";base64") != std::string::npos
            ? QByteArray::fromBase64(payload)
            : QByteArray::fromPercentEncoding(payload);
        // Decoded when drawn, at the size drawn and within the budget of decoded pictures.
        if (PictureBytes picture = preparePicture(bytes); picture.refusal.isEmpty())
            image = CanvasImage::fromEncoded(std::move(picture.bytes), std::move(picture.format));
    }
    // The empty picture is cached too, so bad data is not read again while a shape still holds the
    // result.
    if (!image)
        image = std::make_shared<CanvasImage>();
    std::lock_guard lock(mutex);
    // Each miss also sweeps out expired entries, which frees their keys; a key is the whole data
    // URL and can be large. erase returns the next iterator, so the loop stays valid.
    for (auto i = cache.begin(); i != cache.end();)
        i = i->second.expired() ? cache.erase(i) : std::next(i);
    cache[dataUrl] = image;
    return image;
}

} // namespace brivo
