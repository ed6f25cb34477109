/*
 * Builds new shapes for the editor from rectangles, point paths, text and image files. Each create
 * method makes a shape, overrides some of its defaults, places it through the shared bounds
 * helpers or by its own sums, and hands it to announce, which emits onShapeInitialize before the
 * caller gets the shape. Nothing here puts the shape in a document. The caller signals that a
 * creation is finished with triggerCreate, which no create method calls.
 */
#include "engine/editor/ShapeFactory.h"

#include "engine/editor/Editor.h"
#include "engine/editor/ImageLoader.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Embed.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Icon.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

#include <cmath>

namespace brivo {

namespace {

const double CLICK_SIZE = 100;

// Expects rect[0] to be the left-top corner: it is taken as given, and only the size is made
// positive.
void setBounds(Shape& shape, const Rect& rect)
{
    shape.left = rect[0][0];
    shape.top = rect[0][1];
    shape.width = std::abs(rect[1][0] - rect[0][0]);
    shape.height = std::abs(rect[1][1] - rect[0][1]);
}

// A click (corners within the drag threshold) gets a fixed size.
void setClickableBounds(Box& box, const Rect& rect)
{
    setBounds(box, rect);
    // The diagonal is measured, so a long flat drag keeps its own size. Only the size is replaced:
    // a click with both corners at (40, 60) gives a 100 by 100 box whose left-top corner, not its
    // centre, is at (40, 60).
    if (geometry::distance(rect[0], rect[1]) <= DRAG_THRESHOLD) {
        box.width = CLICK_SIZE;
        box.height = CLICK_SIZE;
    }
    box.horzAlign = "center";
    box.vertAlign = "middle";
    box.textEditable = false;
}

// Closing overwrites the last point with the first and adds none, so the path must already bring a
// point to spare: (0,0) (10,0) (10,10) (1,1) ends in (0,0) and stays four points long. An empty
// path leaves the bounds as the shape was constructed.
void setPathAndBounds(PathShape& shape, const Path& points, bool closed)
{
    shape.path = points;
    if (closed && !shape.path.empty())
        shape.path.back() = shape.path.front();
    if (shape.path.empty())
        return;
    // Measured after closing, so that a replaced last point no longer counts towards the box.
    Rect box = geometry::boundingRect(shape.path);
    setBounds(shape, box);
}

Json sizeToTextConstraint()
{
    return { { "id", "set-size" }, { "width", "text-min" }, { "height", "text" } };
}

} // namespace

ShapeFactory::ShapeFactory(Editor& editor)
    : editor(&editor)
{ }

// Has to come last in a create method, so that listeners receive a shape with its fields set and
// whatever they change is not overwritten.
template <class T> std::shared_ptr<T> ShapeFactory::announce(std::shared_ptr<T> shape)
{
    onShapeInitialize.emit(shape);
    return shape;
}

// The rect is kept as drawn, with no minimum size for a click, unlike createFrame.
std::shared_ptr<Rectangle> ShapeFactory::createRectangle(const Rect& rect)
{
    auto shape = std::make_shared<Rectangle>();
    setBounds(*shape, rect);
    shape->horzAlign = "center";
    shape->vertAlign = "middle";
    return announce(shape);
}

std::shared_ptr<Ellipse> ShapeFactory::createEllipse(const Rect& rect)
{
    auto shape = std::make_shared<Ellipse>();
    setBounds(*shape, rect);
    shape->horzAlign = "center";
    shape->vertAlign = "middle";
    return announce(shape);
}

std::shared_ptr<Text> ShapeFactory::createText(const Rect& rect, const std::string& text)
{
    auto shape = std::make_shared<Text>();
    shape->text = convertStringToTextNode(text, "left");
    shape->strokeColor = "$foreground";
    shape->fillColor = "$background";
    shape->fillStyle = "none";
    setBounds(*shape, rect);
    shape->horzAlign = "left";
    shape->vertAlign = "top";
    shape->constraints.push_back(sizeToTextConstraint());
    return announce(shape);
}

// Sets no bounds: the place is given by anchorPosition and the anchor-on-parent constraint.
std::shared_ptr<Text> ShapeFactory::createAnchoredText(double position, const std::string& text)
{
    auto shape = std::make_shared<Text>();
    shape->text = convertStringToTextNode(text, "left");
    shape->strokeColor = "$foreground";
    shape->fillColor = "$background";
    shape->fillStyle = "solid";
    shape->horzAlign = "left";
    shape->vertAlign = "top";
    shape->anchored = true;
    shape->anchorPosition = position;
    shape->constraints.push_back({ { "id", "anchor-on-parent" } });
    shape->constraints.push_back(sizeToTextConstraint());
    return announce(shape);
}

std::shared_ptr<Image> ShapeFactory::createImage(const ImageFile& file, const Point& centre)
{
    ImageResizeOptions options;
    // Without an editor the options keep their default values.
    if (editor) {
        const ImageResize& resize = editor->options.imageResize;
        options = { resize.quality, resize.maxWidth, resize.maxHeight };
    }
    return createImage(file, centre, options);
}

std::shared_ptr<Image> ShapeFactory::createImage(
    const ImageFile& file, const Point& centre, const ImageResizeOptions& options)
{
    LoadedImage loaded = loadImageFile(file, options);
    auto shape = std::make_shared<Image>();
    shape->imageData = loaded.dataUrl;
    shape->imageWidth = loaded.width;
    shape->imageHeight = loaded.height;
    shape->width = loaded.width;
    shape->height = loaded.height;
    // The centre becomes a left-top corner, so the size must be set first: 300 wide around x 200
    // gives left 50.
    shape->left = centre[0] - shape->width / 2;
    shape->top = centre[1] - shape->height / 2;
    shape->sizable = "ratio";
    shape->textEditable = false;
    return announce(shape);
}

std::shared_ptr<Line> ShapeFactory::createLine(const Path& points, bool closed)
{
    auto shape = std::make_shared<Line>();
    setPathAndBounds(*shape, points, closed);
    return announce(shape);
}

// Either end may be null and then gets an empty Ref, though its anchor is stored all the same.
std::shared_ptr<Connector> ShapeFactory::createConnector(const ShapePtr& tail, const Point& tailAnchor,
    const ShapePtr& head, const Point& headAnchor, const Path& path)
{
    auto shape = std::make_shared<Connector>();
    shape->lineType = "curve";
    // Assigned, not pushed as for texts: this replaces any constraints the constructor set.
    shape->constraints = Json::array({ { { "id", "adjust-route" } } });
    shape->tail = tail ? Ref(ObjPtr(tail)) : Ref();
    shape->tailAnchor = tailAnchor;
    shape->head = head ? Ref(ObjPtr(head)) : Ref();
    shape->headAnchor = headAnchor;
    setPathAndBounds(*shape, path, false);
    return announce(shape);
}

std::shared_ptr<Freehand> ShapeFactory::createFreehand(const Path& points, bool closed)
{
    auto shape = std::make_shared<Freehand>();
    setPathAndBounds(*shape, points, closed);
    // The bounds come from the points alone, so the stroke width does not widen them.
    shape->strokeWidth = 8;
    shape->pathEditable = false;
    return announce(shape);
}

std::shared_ptr<Highlighter> ShapeFactory::createHighlighter(const Path& points)
{
    auto shape = std::make_shared<Highlighter>();
    setPathAndBounds(*shape, points, false);
    shape->strokeWidth = 28;
    shape->strokeColor = "#FFE629";
    shape->opacity = 0.5;
    shape->pathEditable = false;
    return announce(shape);
}

std::shared_ptr<Icon> ShapeFactory::createIcon(
    const Rect& rect, double viewWidth, double viewHeight, const Json& data)
{
    auto shape = std::make_shared<Icon>();
    setBounds(*shape, rect);
    shape->viewWidth = viewWidth;
    shape->viewHeight = viewHeight;
    shape->data = data;
    return announce(shape);
}

std::shared_ptr<Frame> ShapeFactory::createFrame(const Rect& rect)
{
    auto shape = std::make_shared<Frame>();
    setClickableBounds(*shape, rect);
    return announce(shape);
}

std::shared_ptr<Mirror> ShapeFactory::createMirror(const Rect& rect, const ShapePtr& subject)
{
    auto shape = std::make_shared<Mirror>();
    setClickableBounds(*shape, rect);
    // Without a subject the Ref stays as the constructor left it.
    if (subject)
        shape->subject = Ref(ObjPtr(subject));
    return announce(shape);
}

std::shared_ptr<Embed> ShapeFactory::createEmbed(const Rect& rect)
{
    auto shape = std::make_shared<Embed>();
    setClickableBounds(*shape, rect);
    return announce(shape);
}

void ShapeFactory::triggerCreate(const ShapePtr& shape)
{
    onCreate.emit(shape);
}

} // namespace brivo
