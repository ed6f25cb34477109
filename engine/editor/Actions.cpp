/*
 * Carries out the editing commands on a document: pages, insertion, properties, clipboard,
 * grouping, stacking order, alignment and spacing. A command that edits shapes takes its page from
 * requirePage and, if it works on a list, its shapes from targets, then hands the change to act,
 * which wraps it in one named action and one transaction. Arguments are checked before act is
 * called, so a refused command opens no action. Selection is updated only after the action has
 * closed. Clipboard commands finish in callbacks, which carry the page and shapes chosen when the
 * command was called.
 */
#include "engine/editor/Actions.h"

#include "engine/editor/Editor.h"
#include "engine/editor/ImageLoader.h"
#include "engine/model/ActionName.h"
#include "engine/model/Geometry.h"
#include "engine/model/TextNodes.h"
#include "engine/model/Transaction.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/format/ShapeCopy.h"
#include "engine/model/format/ShapePropsSchema.h"
#include "engine/model/log.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivo {

namespace {

// Pasted text wider than this is narrowed to it and wrapped; narrower text keeps its own width.
const double PASTED_TEXT_MAX_WIDTH = 600;

// Widens the pointer type for the operations, which take plain objects. The shapes themselves are
// shared, not copied.
std::vector<ObjPtr> objs(const ShapeList& shapes)
{
    return { shapes.begin(), shapes.end() };
}

// A copy without the keys whose value is undefined.
Json removeUndefined(const Json& props)
{
    // Null is a real value and is kept. Anything but an object gives an empty object, so callers
    // can iterate the result without a check.
    Json out = Json::object();
    if (!props.is_object())
        return out;
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (!it.value().is_discarded())
            out[it.key()] = it.value();
    }
    return out;
}

// Assigns every key the object has a value field for; id and type stay.
void assignProps(Obj& obj, const Json& props)
{
    // Writes straight into the object, outside any transaction, so it suits only objects that are
    // not in the document yet, as in addPage and duplicatePage. Unknown keys and reference fields
    // are passed over silently.
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (it.key() == "id" || it.key() == "type")
            continue;
        const Field* field = obj.fields().find(it.key());
        if (field && !field->isRef)
            field->set(obj, it.value());
    }
}

// The text with the attribute taken out of every inline mark.
Json withoutMarkAttribute(const Json& text, const std::string& attribute)
{
    // Works on a copy so that the shape's own text stays untouched until a transaction assigns the
    // new one. A mark stays in place even if it loses its last attribute.
    Json copy = text;
    visitTextNodes(copy, [&](Json& node) {
        if (!node.is_object())
            return;
        auto marks = node.find("marks");
        if (marks == node.end() || !marks->is_array())
            return;
        for (Json& mark : *marks) {
            if (!mark.is_object())
                continue;
            auto attrs = mark.find("attrs");
            if (attrs != mark.end() && attrs->is_object())
                attrs->erase(attribute);
        }
    });
    return copy;
}

// The x (or y) extent of the shape's own points or box, or none for
// shapes that alignment leaves where they are.
struct Extent {
    double start, end;
};
// Boxes are measured by their own edges and paths by their points, which can differ from the
// bounding rectangle that align and distribute use for the whole list. Other kinds of shape, and
// ones with no finite extent, give none.
std::optional<Extent> alignedExtent(const Shape& shape, bool vertical)
{
    int k = vertical ? 1 : 0;
    if (auto* box = dynamic_cast<const Box*>(&shape)) {
        Extent e = vertical ? Extent { box->top, box->bottom() } : Extent { box->left, box->right() };
        if (std::isfinite(e.start) && std::isfinite(e.end))
            return e;
        return std::nullopt;
    }
    if (auto* path = dynamic_cast<const PathShape*>(&shape)) {
        if (path->path.empty())
            return std::nullopt;
        // Starting from reversed infinities lets the first point set both ends. A NaN coordinate
        // loses both comparisons and is ignored; if no usable point remains, the infinities
        // survive and the check below rejects them.
        Extent e { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
        for (const Point& p : path->path) {
            e.start = std::min(e.start, p[k]);
            e.end = std::max(e.end, p[k]);
        }
        if (std::isfinite(e.start) && std::isfinite(e.end))
            return e;
    }
    return std::nullopt;
}

// Rejects a rectangle with any NaN or infinite coordinate, which would otherwise spoil a union, a
// minimum or a sum taken over several shapes.
bool isFiniteRect(const Rect& r)
{
    return std::isfinite(r[0][0]) && std::isfinite(r[0][1]) && std::isfinite(r[1][0])
        && std::isfinite(r[1][1]);
}

} // namespace

Actions::Actions(Editor& editor)
    : editor(editor)
{ }

// Only a null argument falls back to the current page. An object that is given but is not a page
// throws instead of silently redirecting the edit.
std::shared_ptr<Page> Actions::requirePage(const ObjPtr& given) const
{
    ObjPtr page = given ? given : ObjPtr(editor.getCurrentPagePtr());
    auto typed = std::dynamic_pointer_cast<Page>(page);
    // A page that has left the document would take edits that are never saved.
    if (!typed || !editor.store.has(*typed))
        throw Error("No page found");
    return typed;
}

// An absent list means the selection, while a list that is present but empty means no shapes at
// all. The result is a separate list, so later selection changes do not alter it.
ShapeList Actions::targets(const OptionalShapes& shapes) const
{
    return shapes ? *shapes : editor.selection.getShapes();
}

void Actions::resolve(Transaction& tx, const ObjPtr& page)
{
    editor.resolveConstraints(tx, page);
}

// Runs fn at once, so lambdas passed here may capture locals by reference. Constraints are
// resolved after fn but inside the same transaction, so the edit and the adjustments it causes
// belong to one action. If anything throws, the action is cancelled and the exception goes on to
// the caller.
void Actions::act(
    std::string_view name, const ObjPtr& page, const std::function<void(Transaction&)>& fn, bool constraints)
{
    Transform& transform = editor.transform;
    transform.startAction(name);
    try {
        transform.transact([&](Transaction& tx) {
            fn(tx);
            // A null page skips constraint resolution even when it is asked for.
            if (constraints && page)
                resolve(tx, page);
        });
    } catch (...) {
        transform.cancelAction();
        throw;
    }
    transform.endAction();
}

void Actions::undo()
{
    editor.transform.undo();
}

void Actions::redo()
{
    editor.transform.redo();
}

std::shared_ptr<Page> Actions::addPage(const Json& props, std::optional<int> position)
{
    Doc* doc = editor.getDoc();
    if (!doc)
        throw Error("No document found");
    auto pages = editor.getPages();
    // Positions count from zero and default to the end. With three pages and no position, pos is
    // 3: the new page takes the size of the third page and the name "Page 4".
    int pos = position.value_or(int(pages.size()));
    auto page = std::make_shared<Page>();
    // The signed test comes first because a negative index cast to size_t would turn into a huge
    // one. At position 0 there is no page before it, so the default size stays.
    if (pos - 1 >= 0 && size_t(pos - 1) < pages.size())
        page->size = pages[size_t(pos - 1)]->size;
    page->name = "Page " + std::to_string(pos + 1);
    if (!props.is_null()) {
        // Given props are applied after the defaults and so replace them. Validation throws before
        // the page reaches the document.
        Json clean = removeUndefined(props);
        validateShapeProps(clean);
        assignProps(*page, clean);
    }
    ObjPtr docPtr = doc->self();
    act(ActionName::ADD_PAGE, page, [&](Transaction& tx) {
        operations::addPage(tx, docPtr, page);
        // The child count is read after the page has been added, so the last valid position is the
        // new page's own. A position outside the range leaves the page where addPage put it.
        if (pos >= 0 && size_t(pos) < docPtr->children.size())
            operations::reorderPage(tx, page, pos);
    });
    return page;
}

void Actions::removePage(const ObjPtr& page)
{
    if (!page)
        return;
    // Constraints are off because the page they would be resolved on is leaving the document.
    act(
        ActionName::REMOVE_PAGE, nullptr, [&](Transaction& tx) { operations::removePage(tx, page); }, false);
    // The removed page may have been the current one, so the editor checks again once the action
    // has closed.
    editor.checkCurrentPage();
}

ObjPtr Actions::reorderPage(const ObjPtr& page, int position)
{
    // A null page, a page without a parent or a position out of range is a quiet no-op that opens
    // no action.
    if (!page || !page->parent || position < 0 || size_t(position) >= page->parent->children.size())
        return page;
    act(
        ActionName::REORDER_PAGE, nullptr,
        [&](Transaction& tx) { operations::reorderPage(tx, page, position); }, false);
    return page;
}

ObjPtr Actions::duplicatePage(const ObjPtr& page, const Json& props, std::optional<int> position)
{
    Doc* doc = editor.getDoc();
    if (!doc || !page)
        throw Error("No page found");
    // The copy is made by writing the page out and reading it back, which brings its contents
    // along. This happens before the action starts, so the props can be set on it directly.
    std::vector<ObjPtr> copies
        = deserializeShapes(editor.store, serializeShapes({ page }), keepStoreReferences);
    ObjPtr copy = copies.at(0);
    if (!props.is_null()) {
        Json clean = removeUndefined(props);
        validateShapeProps(clean);
        assignProps(*copy, clean);
    }
    // By default the copy goes right after its original: a page at index 1 gets its copy at index
    // 2.
    int pos = position.value_or(page->indexInParent() + 1);
    ObjPtr docPtr = doc->self();
    act(
        ActionName::DUPLICATE_PAGE, nullptr,
        [&](Transaction& tx) {
            operations::addPage(tx, docPtr, copy);
            operations::reorderPage(tx, copy, pos);
        },
        false);
    return copy;
}

ShapePtr Actions::insert(const ShapePtr& shape, const ObjPtr& parent)
{
    auto page = requirePage();
    ObjPtr target = parent ? parent : ObjPtr(page);
    // Putting a shape under itself or under something inside it would make a loop in the tree, so
    // this is refused before the action starts.
    if (target == shape || shape->isDescendant(*target))
        throw Error("Cannot insert a shape into itself or its descendants");
    act(ActionName::INSERT, page, [&](Transaction& tx) { operations::addShape(tx, shape, target); });
    return shape;
}

// Sets one property inside the caller's transaction. The special cases come before the plain
// assignment at the end because they also have to convert the value or change the text; a key the
// shape has no field for is ignored.
void Actions::applyProp(Transaction& tx, const ShapePtr& shape, const std::string& key, const Json& value)
{
    const Field* field = shape->fields().find(key);
    if (!field)
        return;
    if (field->isRef) {
        // The reference starts empty, so an unknown id or a value that is not a string clears the
        // field instead of failing.
        Ref ref;
        if (value.is_string()) {
            if (ObjPtr target = editor.store.getById(value.get<std::string>()))
                ref = Ref(target);
        }
        tx.assignRef(shape, key, ref);
        return;
    }
    auto* box = dynamic_cast<Box*>(shape.get());
    if (box && key == "text") {
        // A plain string is turned into a text node with the box's present alignment. Values that
        // are neither string nor object are dropped, so text never receives a number or null from
        // here.
        if (value.is_string())
            tx.assign(shape, "text", convertStringToTextNode(value.get<std::string>(), box->horzAlign));
        else if (value.is_object())
            tx.assign(shape, "text", value);
        return;
    }
    if (box && key == "horzAlign" && value.is_string()) {
        operations::setHorzAlign(tx, shape, value.get<std::string>());
        return;
    }
    if (box && (key == "fontColor" || key == "fontFamily" || key == "fontSize" || key == "fontWeight")) {
        // Inline marks carry their own font values, which would otherwise hide the new one in
        // parts of the text. Setting fontColor therefore also removes "color" from the marks; the
        // other three keys have the same name in both places.
        Json text = withoutMarkAttribute(box->text, key == "fontColor" ? "color" : key);
        tx.assign(shape, key, value);
        tx.assign(shape, "text", text);
        return;
    }
    tx.assign(shape, key, value);
}

ShapeList Actions::update(const Json& props, const OptionalShapes& shapes)
{
    auto page = requirePage();
    Json clean = removeUndefined(props);
    validateShapeProps(clean);
    ShapeList list = targets(shapes);
    // The subject is checked against the whole list before anything is written, so one bad shape
    // refuses the entire update. An id that is not in the store passes here and clears the
    // reference in applyProp.
    if (auto subject = clean.find("subject"); subject != clean.end() && subject->is_string()) {
        if (ObjPtr target = editor.store.getById(subject->get<std::string>())) {
            for (const ShapePtr& shape : list) {
                if (shape == target || shape->isDescendant(*target))
                    throw Error("Cannot set a subject to itself or its descendants");
            }
        }
    }
    act(ActionName::UPDATE, page, [&](Transaction& tx) {
        // The properties of all the shapes change within one action. Identity keys are skipped,
        // since an update must not rename a shape or change its type.
        for (auto it = clean.begin(); it != clean.end(); ++it) {
            if (it.key() == "id" || it.key() == "type")
                continue;
            for (const ShapePtr& shape : list)
                applyProp(tx, shape, it.key(), it.value());
        }
    });
    return list;
}

void Actions::remove(const OptionalShapes& shapes)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    if (!list.empty()) {
        ObjPtr doc = editor.getDoc()->self();
        act(ActionName::DELETE, page,
            [&](Transaction& tx) { operations::deleteShapes(tx, doc, page, objs(list)); });
    }
    // Runs even if nothing was deleted, and clears the whole selection even if the caller named
    // other shapes.
    editor.selection.deselectAll();
}

void Actions::reportFailure(const std::exception& error, const Failed& failed) const
{
    if (failed)
        failed(error);
    else
        log::error(error.what());
}

void Actions::copy(const OptionalShapes& shapes, const ShapesDone& done, const Failed& failed)
{
    ShapeList list = targets(shapes);
    // An empty list counts as success and leaves the clipboard as it was.
    if (list.empty()) {
        if (done)
            done(list);
        return;
    }
    editor.clipboard.write(
        objs(list), {},
        [=] {
            if (done)
                done(list);
        },
        [this, failed](const std::exception& error) { reportFailure(error, failed); });
}

void Actions::cut(const OptionalShapes& shapes, const ShapesDone& done, const Failed& failed)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    // Deletion waits in this callback until the clipboard write has succeeded, so a failed write
    // leaves the shapes in the document. The page and list are held by value: a selection changed
    // in the meantime does not change what is deleted.
    auto finish = [this, page, list, done] {
        if (!list.empty()) {
            ObjPtr doc = editor.getDoc()->self();
            act(
                ActionName::CUT, page,
                [&](Transaction& tx) { operations::deleteShapes(tx, doc, page, objs(list)); }, false);
        }
        editor.selection.deselectAll();
        if (done)
            done(list);
    };
    if (list.empty()) {
        finish();
        return;
    }
    editor.clipboard.write(objs(list), {}, finish,
        [this, failed](const std::exception& error) { reportFailure(error, failed); });
}

void Actions::paste(const ObjPtr& given, const ShapesDone& done, const Failed& failed)
{
    // The page is settled before the clipboard is read, so the content lands there even if another
    // page becomes current during the read.
    auto page = requirePage(given);
    editor.clipboard.read(
        [this, page, done](ClipboardContent content) { pasteContent(page, std::move(content), done); },
        keepStoreReferences, [this, failed](const std::exception& error) { reportFailure(error, failed); });
}

void Actions::pasteContent(
    const std::shared_ptr<Page>& page, ClipboardContent content, const ShapesDone& done)
{
    // Handles the first kind of content present, in the order shapes, image, text. Each path ends
    // in finish, so done is told the result even when it is empty; an exception that escapes is
    // the exception to this.
    ShapeList result;
    auto finish = [&] {
        if (done)
            done(result);
    };
    Point c = editor.getCenter();
    if (content.objs && !content.objs->empty()) {
        for (const ObjPtr& obj : *content.objs) {
            // Only shapes enter a page; a pasted page or document would not belong there.
            ShapePtr shape = asShapePtr(obj);
            if (shape && !dynamic_cast<Page*>(shape.get()))
                result.push_back(shape);
        }
        // Objects without a single usable shape end the paste here; an image or text that came
        // along is not tried instead.
        if (result.empty())
            return finish();
        // Only finite boxes count towards the common centre. If there are none, the centre falls
        // back to the target point and the offset becomes zero.
        std::optional<Rect> u;
        for (const ShapePtr& shape : result) {
            Rect r = shape->getBoundingRect();
            if (isFiniteRect(r))
                u = u ? geometry::unionRect(*u, r) : r;
        }
        Point centre = u ? geometry::center(*u) : c;
        // One offset for all the shapes keeps their arrangement. Shapes centred on (100, 50)
        // pasted around (400, 300) each move by (300, 250).
        double dx = c[0] - centre[0];
        double dy = c[1] - centre[1];
        act(
            ActionName::PASTE, page,
            [&](Transaction& tx) {
                for (auto it = result.rbegin(); it != result.rend(); ++it)
                    operations::addShape(tx, *it, page);
                operations::moveShapes(tx, page, objs(result), dx, dy);
            },
            false);
        editor.selection.select(result);
        return finish();
    }
    if (content.image) {
        std::shared_ptr<Shape> image;
        // The image is created before any action opens, so a refusal leaves nothing to cancel.
        // Only Error is handled here; other exceptions pass through.
        try {
            QString type = QString::fromStdString(content.image->type);
            image = editor.factory.createImage(
                ImageFile::fromBytes(content.image->data, "pasted image", type), c);
        } catch (const Error& error) {
            // Nothing is inserted; the refusal says why.
            const std::string reason = std::string("Cannot paste the image: ") + error.what();
            log::error(reason);
            editor.onRefusal.emit(reason);
            return finish();
        }
        act(ActionName::PASTE, page, [&](Transaction& tx) { operations::addShape(tx, image, page); });
        result = { image };
        editor.selection.select(result);
        return finish();
    }
    if (content.text) {
        auto text = editor.factory.createText({ c, c }, *content.text);
        act(ActionName::PASTE, page, [&](Transaction& tx) {
            operations::addShape(tx, text, page);
            // An extra pass brings the width up to date before it is compared with the limit. Text
            // measured at 900 becomes 600 wide and wraps, and the pass that act runs afterwards
            // lays it out at that width; text measured at 450 is left alone.
            resolve(tx, page);
            if (text->width > PASTED_TEXT_MAX_WIDTH) {
                tx.assign(text, "width", PASTED_TEXT_MAX_WIDTH);
                tx.assign(text, "wordWrap", true);
            }
        });
        result = { text };
        editor.selection.select(result);
        return finish();
    }
    finish();
}

ShapeList Actions::duplicate(const OptionalShapes& shapes, double dx, double dy, const ObjPtr& parent)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    // Checked against the originals before copying, so a copy is never placed inside one of the
    // shapes being duplicated.
    if (parent) {
        for (const ShapePtr& shape : list) {
            if (parent == shape || shape->isDescendant(*parent))
                throw Error("Cannot insert a shape into itself or its descendants");
        }
    }
    ShapeList copies;
    for (const ObjPtr& obj : copyShapes(editor.store, objs(list), keepStoreReferences))
        copies.push_back(asShapePtr(obj));
    // With nothing to copy, no action is opened and the selection stays as it is.
    if (copies.empty())
        return {};
    ObjPtr target = parent ? parent : ObjPtr(page);
    act(ActionName::DUPLICATE, page, [&](Transaction& tx) {
        for (auto it = copies.rbegin(); it != copies.rend(); ++it)
            operations::addShape(tx, *it, target);
        operations::moveShapes(tx, page, objs(copies), dx, dy);
    });
    editor.selection.select(copies);
    return copies;
}

ShapeList Actions::move(double dx, double dy, const OptionalShapes& shapes)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    if (list.empty())
        return list;
    // Anchored boxes are moved through their anchor only if the whole list is anchored. One other
    // shape in the list makes everything move by plain offset, so a mixed selection stays
    // together.
    bool allAnchored = std::all_of(list.begin(), list.end(), [](const ShapePtr& s) {
        auto* box = dynamic_cast<Box*>(s.get());
        return box && box->anchored;
    });
    act(ActionName::MOVE, page, [&](Transaction& tx) {
        if (!allAnchored) {
            operations::moveShapes(tx, page, objs(list), dx, dy);
            return;
        }
        for (const ShapePtr& shape : list) {
            // The test above has shown that each shape here is a Box, so the cast needs no check.
            auto* box = static_cast<Box*>(shape.get());
            Shape* parent = shape->parentShape();
            Path outline = parent ? parent->getOutline() : Path {};
            Point a = geometry::getPointOnPath(outline, box->anchorPosition);
            Point centre = shape->getCenter();
            Point c { centre[0] + dx, centre[1] + dy };
            // The new place is stored as an angle and a length from the anchor point. With the
            // anchor at (100, 100) and a centre of (100, 150) moved by (30, -10), the centre
            // becomes (130, 140) and the length 50.
            operations::moveAnchor(tx, shape, geometry::angle(a, c), roundHalfUp(geometry::distance(c, a)));
        }
    });
    return list;
}

std::shared_ptr<Group> Actions::group(const OptionalShapes& shapes, const ObjPtr& parent)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    if (list.size() < 2)
        return nullptr;
    ObjPtr doc = editor.getDoc()->self();
    std::shared_ptr<Group> made;
    act(ActionName::GROUP, page, [&](Transaction& tx) {
        operations::groupShapes(tx, doc, page, editor.measureCanvas(), objs(list), parent);
        // Picked up directly after grouping, before constraint resolution has a chance to append
        // something else. If the last appended object is not a group, the result is null and the
        // selection does not change.
        made = std::dynamic_pointer_cast<Group>(tx.recentlyAppendedObj);
    });
    if (made)
        editor.selection.select(ShapeList { made });
    return made;
}

void Actions::ungroup(const OptionalShapes& shapes)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    // The children are collected before the groups are taken apart, because afterwards the groups
    // no longer lead to them. They become the new selection.
    ShapeList children;
    bool anyGroup = false;
    for (const ShapePtr& shape : list) {
        if (!dynamic_cast<Group*>(shape.get()))
            continue;
        anyGroup = true;
        for (const ObjPtr& child : shape->children) {
            if (ShapePtr s = asShapePtr(child))
                children.push_back(s);
        }
    }
    // A list without groups opens no action and keeps the selection.
    if (!anyGroup)
        return;
    ObjPtr doc = editor.getDoc()->self();
    act(ActionName::UNGROUP, page, [&](Transaction& tx) {
        operations::ungroupShapes(tx, doc, page, editor.measureCanvas(), objs(list));
    });
    editor.selection.select(children);
}

ShapeList Actions::reorder(
    std::string_view name, const OptionalShapes& shapes, bool (*op)(Transaction&, const ObjPtr&))
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    if (list.empty())
        return list;
    // The shapes are handled in list order, each call working on the stacking order the previous
    // one left. The flag that op returns is not used.
    act(name, page, [&](Transaction& tx) {
        for (const ShapePtr& shape : list)
            op(tx, shape);
    });
    return list;
}

ShapeList Actions::bringToFront(const OptionalShapes& shapes)
{
    return reorder(ActionName::BRING_TO_FRONT, shapes, &operations::bringToFront);
}

ShapeList Actions::sendToBack(const OptionalShapes& shapes)
{
    return reorder(ActionName::SEND_TO_BACK, shapes, &operations::sendToBack);
}

ShapeList Actions::bringForward(const OptionalShapes& shapes)
{
    return reorder(ActionName::BRING_FORWARD, shapes, &operations::bringForward);
}

ShapeList Actions::sendBackward(const OptionalShapes& shapes)
{
    return reorder(ActionName::SEND_BACKWARD, shapes, &operations::sendBackward);
}

// The target line comes from the bounding rectangles of the whole list, and each shape then moves
// on one axis only. For boxes spanning 0 to 40 and 100 to 160, Middle gives a target of 80: the
// first moves by 60 and the second by -50.
ShapeList Actions::align(std::string_view name, const OptionalShapes& shapes, Axis axis, Edge edge)
{
    auto page = requirePage();
    ShapeList list = targets(shapes);
    if (list.empty())
        return list;
    bool vertical = axis == Axis::Y;
    int k = vertical ? 1 : 0;
    double least = std::numeric_limits<double>::infinity();
    double greatest = -std::numeric_limits<double>::infinity();
    for (const ShapePtr& shape : list) {
        Rect r = shape->getBoundingRect();
        if (!isFiniteRect(r))
            continue;
        least = std::min(least, r[0][k]);
        greatest = std::max(greatest, r[1][k]);
    }
    // Reached with infinities only if no shape had a finite rectangle, so there is no line to
    // align to.
    if (!std::isfinite(least) || !std::isfinite(greatest))
        return list;
    double target = edge == Edge::Start ? least
        : edge == Edge::End             ? greatest
                                        : roundHalfUp((least + greatest) / 2);
    act(name, page, [&](Transaction& tx) {
        for (const ShapePtr& shape : list) {
            // Measured inside the loop, so a shape that an earlier move carried along is aligned
            // from where it now lies.
            auto extent = alignedExtent(*shape, vertical);
            if (!extent)
                continue;
            double from = edge == Edge::Start ? extent->start
                : edge == Edge::End           ? extent->end
                                              : roundHalfUp((extent->start + extent->end) / 2);
            double d = target - from;
            operations::moveShapes(tx, page, { shape }, vertical ? 0 : d, vertical ? d : 0);
        }
    });
    return list;
}

ShapeList Actions::alignLeft(const OptionalShapes& shapes)
{
    return align(ActionName::ALIGN_LEFT, shapes, Axis::X, Edge::Start);
}

ShapeList Actions::alignRight(const OptionalShapes& shapes)
{
    return align(ActionName::ALIGN_RIGHT, shapes, Axis::X, Edge::End);
}

ShapeList Actions::alignCenter(const OptionalShapes& shapes)
{
    return align(ActionName::ALIGN_CENTER, shapes, Axis::X, Edge::Middle);
}

ShapeList Actions::alignTop(const OptionalShapes& shapes)
{
    return align(ActionName::ALIGN_TOP, shapes, Axis::Y, Edge::Start);
}

ShapeList Actions::alignBottom(const OptionalShapes& shapes)
{
    return align(ActionName::ALIGN_BOTTOM, shapes, Axis::Y, Edge::End);
}

ShapeList Actions::alignMiddle(const OptionalShapes& shapes)
{
    return align(ActionName::ALIGN_MIDDLE, shapes, Axis::Y, Edge::Middle);
}

ShapeList Actions::distribute(std::string_view name, const OptionalShapes& shapes, Axis axis)
{
    auto page = requirePage();
    ShapeList own;
    // Without a given list this refers to the live selection, so the sort below reorders the
    // selection itself. A caller's list is copied first and keeps its order.
    ShapeList& list = shapes ? (own = *shapes) : editor.selection.shapes;
    bool vertical = axis == Axis::Y;
    int k = vertical ? 1 : 0;
    // Shapes without a finite box sort last and stay where they are.
    auto startOf = [k](const ShapePtr& s) {
        // NaN compares false with everything and would break the ordering std::stable_sort relies
        // on, so it is replaced by infinity. Shapes with equal starts keep their relative order.
        double v = s->getBoundingRect()[0][k];
        return std::isfinite(v) ? v : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(list.begin(), list.end(),
        [&](const ShapePtr& a, const ShapePtr& b) { return startOf(a) < startOf(b); });
    ShapeList placed;
    for (const ShapePtr& shape : list) {
        if (isFiniteRect(shape->getBoundingRect()))
            placed.push_back(shape);
    }
    // Two shapes are needed for a gap to exist; this also keeps the division below from dividing
    // by zero.
    if (placed.size() < 2)
        return list;
    double x0 = std::numeric_limits<double>::infinity();
    double end = -std::numeric_limits<double>::infinity();
    double total = 0;
    for (const ShapePtr& shape : placed) {
        Rect r = shape->getBoundingRect();
        x0 = std::min(x0, r[0][k]);
        end = std::max(end, r[1][k]);
        total += r[1][k] - r[0][k];
    }
    // The free space is shared equally between neighbours. Boxes at 0 to 40, 50 to 90 and 200 to
    // 240 span 240 and fill 120, so the gap is 60 and the starts become 0, 100 and 200. If the
    // shapes need more than the span, the gap is negative and they overlap evenly.
    double gap = (end - x0 - total) / double(placed.size() - 1);
    // Copied before the action because list may be the live selection, which could change while
    // the action runs.
    ShapeList result = list;
    act(name, page, [&](Transaction& tx) {
        double g = x0;
        for (const ShapePtr& shape : placed) {
            // The size is read before the move, and g advances by it even for a shape without an
            // extent, which stays put but still takes up its slot.
            Rect r = shape->getBoundingRect();
            if (auto extent = alignedExtent(*shape, vertical)) {
                double d = g - extent->start;
                operations::moveShapes(tx, page, { shape }, vertical ? 0 : d, vertical ? d : 0);
            }
            g += r[1][k] - r[0][k] + gap;
        }
    });
    return result;
}

ShapeList Actions::alignHorizontalSpaceAround(const OptionalShapes& shapes)
{
    return distribute(ActionName::DISTRIBUTE_HORIZONTALLY, shapes, Axis::X);
}

ShapeList Actions::alignVerticalSpaceAround(const OptionalShapes& shapes)
{
    return distribute(ActionName::DISTRIBUTE_VERTICALLY, shapes, Axis::Y);
}

} // namespace brivo
