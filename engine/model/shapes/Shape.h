#pragma once

// The base of every drawable object: the page and every shape type. It adds
// the fields every shape carries, the caches one rendering fills, and the
// operations the engine calls on any shape. Hit tests take the device pixel
// ratio (`px`) of the canvas they are made for.

#include "engine/model/Obj.h"
#include "engine/model/shapes/ShapeCanvas.h"
#include "engine/model/shapes/ShapeMemo.h"
#include "engine/model/shapes/ShapeOverlay.h"
#include "engine/model/shapes/ShapeTables.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivo {

class Shape;
class Page;
using ShapePtr = std::shared_ptr<Shape>;

// One alternative of a query: each requirement is optional.
struct QueryTerm {
    std::optional<std::string> type;
    std::optional<std::string> tag;
    std::optional<std::string> name;
};
using ParsedQuery = std::vector<QueryTerm>;

class Shape : public Obj {
public:
    Shape();

    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }
    Shape* shapeOrNull() override { return this; }
    const Shape* shapeOrNull() const override { return this; }

    // Members are grouped by size so that the class has no holes; the
    // field table, not this order, gives the order of the written keys.
    FreeText name;
    FreeText description;
    FreeText containableFilter;
    FreeText movableParentFilter;
    StringList tags;
    Atom movable = atom<"free">();
    Atom sizable = atom<"free">();
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double rotate = 0;
    Atom strokeColor = atom<"$foreground">();
    double strokeWidth = 1;
    NumberList strokePattern;
    Atom fillColor = atom<"$background">();
    Atom fillStyle = atom<"solid">();
    Atom fontColor = atom<"$foreground">();
    Atom fontFamily = atom<"Inter">();
    double fontSize = 16;
    Atom fontStyle = atom<"normal">();
    double fontWeight = 400;
    double opacity = 1;
    double roughness = 0;
    Atom shadowColor = atom<"$foreground">();
    Point shadowOffset { 0, 0 };
    SharedJson link = SharedJson::emptyText();
    Ref reference;
    SharedJson constraints = SharedJson::emptyArray();
    SharedJson properties = SharedJson::emptyArray();
    SharedJson scripts = SharedJson::emptyArray();
    bool proto = false;
    bool enable = true;
    bool visible = true;
    bool rotatable = true;
    bool containable = false;
    bool connectable = true;
    bool shadow = false;

    // Caches of the last rendering; never persisted.
    SeedMemo memoSeed;
    std::unique_ptr<ShapeCanvas> memoCanvas;
    OutlineMemo memoOutline;
    ViewportMemo memoViewport; // none: the drawn area is the bounding rect
    // The link badge while it is shown; it knows the host that made it.
    std::unique_ptr<ShapeLinkBadge> linkDOM;

    double right() const { return left + width; }
    double bottom() const { return top + height; }

    Shape* parentShape() const;
    virtual Page* getPage();
    double getSeed();

    virtual void initialze(ShapeRenderTarget* target);
    virtual void finalize(ShapeRenderTarget* target);
    // Renders the shape and its subtree again. Without a target only the
    // outline and viewport are computed (nothing is recorded).
    virtual void update(ShapeRenderTarget* target);
    // As update with a target, but each shape whose recording, made with the
    // recorder's colours look where the shape lies now, is what it would
    // record now keeps it: a shape put in a group, out of one, or back by an
    // undo draws the same. With recordChild, only the children it takes are
    // recorded; the others are left as they are, to be recorded when needed.
    void updateKeeping(
        ShapeRenderTarget& target, unsigned look, const std::function<bool(Shape&)>& recordChild = {});
    // Whether its recording comes from its own fields alone (no script, no
    // frame's title, no other shape drawn), so that it draws within its
    // area whenever it is recorded.
    bool recordsOwnFields() const;

    virtual ShapePtr getShapeAt(
        double px, const Point& point, const std::vector<const Shape*>& exclude = {}, bool force = false);
    virtual ShapePtr getContainerAt(
        double px, const Point& point, const std::vector<const Shape*>& exclude = {});
    using ShapeVisitor = std::function<void(Shape& shape, Shape* parentArg)>;
    virtual void visit(const ShapeVisitor& fn, Shape* parentArg = nullptr);
    virtual double computeOpacity() const;
    virtual void assignStyles(ShapeCanvas& canvas) const;

    virtual Point localCoordTransform(const Point& point, bool chained = false) const;
    virtual Point localCoordTransformRev(const Point& point, bool chained = false) const;
    Path localCoordTransformPath(const Path& points, bool chained = true) const;

    // The rendering pipeline; canvas is null when nothing is recorded.
    virtual void render(ShapeCanvas* canvas);
    virtual void renderDefault(ShapeCanvas& canvas);
    void renderOutline(ShapeCanvas* canvas);
    virtual Path renderOutlineDefault(ShapeCanvas* canvas);
    virtual void renderShadow(ShapeCanvas& canvas);
    Path getOutline() const { return memoOutline.path(); }

    // Whether the recordings of the shape and its subtree are what they would
    // record now but for where they lie (their offsets then tell how far they
    // moved); those that are not are emptied. Children skip takes are not
    // looked at.
    bool recordedButMoved(const std::function<bool(const Shape&)>& skip = {});

    // Replays the shape and its subtree (nothing when invisible).
    virtual void draw(ShapeDrawTarget& target, bool showDOM = false);
    // Shows, moves or removes the link badge. It is shown only with showDOM,
    // a target that has an overlay host, and a link that is not blank text.
    void drawLink(ShapeDrawTarget& target, bool showDOM = false);
    // The shape's own rotation about its centre.
    void localTransform(ShapeDrawTarget& target, bool chained = false) const;

    virtual Point getCenter() const;
    virtual Rect getBoundingRect(bool includeAnchors = false) const;
    void renderViewport(ShapeCanvas* canvas);
    virtual std::optional<Rect> renderViewportDefault(ShapeCanvas* canvas);
    virtual Rect getViewport() const;
    // Fails with "No visible children" when no child is visible.
    Rect getChildrenBoundingRect() const;
    Path getEnclosure() const;
    virtual bool containsPoint(double px, const Point& point, bool fillTest = true);
    virtual bool overlapClippingArea(double px, const Rect& rect);
    virtual bool overlapRect(double px, const Rect& rect);

    static std::optional<ParsedQuery> parseQueryString(const std::optional<std::string>& query);
    bool match(const ParsedQuery& query) const;
    ShapePtr findByQuery(const std::optional<std::string>& query);
    ShapePtr findByQuery(const ParsedQuery& query);
    std::vector<ShapePtr> findAllByQuery(const std::optional<std::string>& query);
    bool canContain(const Shape& shape) const;
    std::optional<Json> getProperty(const std::string& name) const;
    std::optional<Json> getPropertyValue(const std::string& name) const;
    std::optional<std::string> getScript(std::string_view id) const;

protected:
    // update's part for the shape itself, without its children.
    void updateOwn(ShapeRenderTarget* target);
    // Where the pipeline draws the shadow: the main recording here.
    virtual void renderShadowPass(ShapeCanvas& canvas) { renderShadow(canvas); }
    // The outline mapped to document coordinates, and its bounds (none
    // without an outline).
    Path outlineInDocument() const;
    std::optional<Rect> outlineBoundsInDocument() const;
    // A viewport grown by the stroke, roughness and shadow.
    Rect expandViewport(const Rect& rect) const;
};

// s as Shape, or null.
inline Shape* asShape(Obj* obj)
{
    return obj ? obj->shapeOrNull() : nullptr;
}
inline const Shape* asShape(const Obj* obj)
{
    return obj ? obj->shapeOrNull() : nullptr;
}
ShapePtr asShapePtr(const ObjPtr& obj);

} // namespace brivo
