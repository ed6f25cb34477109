#pragma once

// Builds new shapes with the settings a freshly drawn shape of each kind
// gets. Nothing here inserts: every create operation announces the shape
// through onShapeInitialize, where the embedding layer applies its style
// presets, and returns it for the caller to insert.

#include "engine/model/EventEmitter.h"
#include "engine/model/core.h"
#include "engine/model/shapes/Shape.h"

#include <memory>
#include <string>

namespace brivo {

class Editor;
struct ImageFile;
struct ImageResizeOptions;
class Rectangle;
class Ellipse;
class Text;
class Image;
class Line;
class Connector;
class Freehand;
class Highlighter;
class Icon;
class Frame;
class Mirror;
class Embed;

class ShapeFactory {
public:
    // Without an editor, images load with the loader's defaults.
    ShapeFactory() = default;
    explicit ShapeFactory(Editor& editor);
    ShapeFactory(const ShapeFactory&) = delete;
    ShapeFactory& operator=(const ShapeFactory&) = delete;

    Editor* editor = nullptr;
    EventEmitter<ShapePtr> onCreate;
    EventEmitter<ShapePtr> onShapeInitialize;

    // Rectangles are [[x1, y1], [x2, y2]] with the first corner at the left-top.
    std::shared_ptr<Rectangle> createRectangle(const Rect& rect);
    std::shared_ptr<Ellipse> createEllipse(const Rect& rect);
    std::shared_ptr<Text> createText(const Rect& rect, const std::string& text = "");
    // A label meant to be inserted into a connector or shape, at position
    // 0 to 1 along its outline.
    std::shared_ptr<Text> createAnchoredText(double position, const std::string& text = "");
    // Uses the editor's image resize option. Fails as loadImageFile does.
    std::shared_ptr<Image> createImage(const ImageFile& file, const Point& centre);
    std::shared_ptr<Image> createImage(
        const ImageFile& file, const Point& centre, const ImageResizeOptions& options);
    // A closed path gets the first point in place of its last.
    std::shared_ptr<Line> createLine(const Path& points, bool closed = false);
    std::shared_ptr<Connector> createConnector(const ShapePtr& tail, const Point& tailAnchor,
        const ShapePtr& head, const Point& headAnchor, const Path& path);
    std::shared_ptr<Freehand> createFreehand(const Path& points, bool closed = false);
    std::shared_ptr<Highlighter> createHighlighter(const Path& points);
    std::shared_ptr<Icon> createIcon(const Rect& rect, double viewWidth, double viewHeight, const Json& data);
    // Corners within DRAG_THRESHOLD of each other give 100 x 100: a click size.
    std::shared_ptr<Frame> createFrame(const Rect& rect);
    std::shared_ptr<Mirror> createMirror(const Rect& rect, const ShapePtr& subject = nullptr);
    std::shared_ptr<Embed> createEmbed(const Rect& rect);

    void triggerCreate(const ShapePtr& shape);

private:
    template <class T> std::shared_ptr<T> announce(std::shared_ptr<T> shape);
};

} // namespace brivo
