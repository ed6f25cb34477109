#pragma once

// The editing actions that the key map, the tools and the application's
// commands call. Each change of the document is one named undoable action
// made of one transaction, mostly ending with a constraint pass over the
// page; an action that changes nothing leaves no undo step. Shape actions
// work on the current page and default to the selection.
//
// The clipboard answers at once, but copy, cut and paste report through
// callbacks so that callers keep their order. Their failures go to the
// `failed` callback when one is given and are logged otherwise.

#include "engine/editor/ClipboardManager.h"
#include "engine/model/core.h"
#include "engine/model/shapes/Shape.h"

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

class Editor;
class Group;
class Page;
class Transaction;

using ShapeList = std::vector<ShapePtr>;
using OptionalShapes = std::optional<ShapeList>;

class Actions {
public:
    explicit Actions(Editor& editor);

    Editor& editor;

    using ShapesDone = std::function<void(const ShapeList& shapes)>;
    using Failed = ClipboardManager::Failed;

    void undo();
    void redo();

    // Props are checked against the shape property schema before anything
    // changes. Position defaults to the end; the new page is not made current.
    std::shared_ptr<Page> addPage(const Json& props = Json(), std::optional<int> position = std::nullopt);
    void removePage(const ObjPtr& page);
    ObjPtr reorderPage(const ObjPtr& page, int position);
    // Position defaults to just after the page.
    ObjPtr duplicatePage(
        const ObjPtr& page, const Json& props = Json(), std::optional<int> position = std::nullopt);

    // Parent defaults to the current page.
    ShapePtr insert(const ShapePtr& shape, const ObjPtr& parent = nullptr);
    ShapeList update(const Json& props, const OptionalShapes& shapes = std::nullopt);
    void remove(const OptionalShapes& shapes = std::nullopt);

    void copy(
        const OptionalShapes& shapes = std::nullopt, const ShapesDone& done = {}, const Failed& failed = {});
    void cut(
        const OptionalShapes& shapes = std::nullopt, const ShapesDone& done = {}, const Failed& failed = {});
    // Page defaults to the current page. Shapes are centred on the view, an
    // image or a text becomes a new shape at its centre.
    void paste(const ObjPtr& page = nullptr, const ShapesDone& done = {}, const Failed& failed = {});

    // Parent defaults to the current page.
    ShapeList duplicate(const OptionalShapes& shapes = std::nullopt, double dx = 30, double dy = 30,
        const ObjPtr& parent = nullptr);
    ShapeList move(double dx, double dy, const OptionalShapes& shapes = std::nullopt);
    // Null with fewer than two shapes.
    std::shared_ptr<Group> group(const OptionalShapes& shapes = std::nullopt, const ObjPtr& parent = nullptr);
    void ungroup(const OptionalShapes& shapes = std::nullopt);

    ShapeList bringToFront(const OptionalShapes& shapes = std::nullopt);
    ShapeList sendToBack(const OptionalShapes& shapes = std::nullopt);
    ShapeList bringForward(const OptionalShapes& shapes = std::nullopt);
    ShapeList sendBackward(const OptionalShapes& shapes = std::nullopt);

    ShapeList alignLeft(const OptionalShapes& shapes = std::nullopt);
    ShapeList alignRight(const OptionalShapes& shapes = std::nullopt);
    ShapeList alignCenter(const OptionalShapes& shapes = std::nullopt);
    ShapeList alignTop(const OptionalShapes& shapes = std::nullopt);
    ShapeList alignBottom(const OptionalShapes& shapes = std::nullopt);
    ShapeList alignMiddle(const OptionalShapes& shapes = std::nullopt);
    // The list is sorted by left (top); without a given list the
    // selection's own order changes with it.
    ShapeList alignHorizontalSpaceAround(const OptionalShapes& shapes = std::nullopt);
    ShapeList alignVerticalSpaceAround(const OptionalShapes& shapes = std::nullopt);

private:
    enum class Axis { X, Y };
    enum class Edge { Start, End, Middle };

    std::shared_ptr<Page> requirePage(const ObjPtr& page = nullptr) const;
    ShapeList targets(const OptionalShapes& shapes) const;
    // One action of one transaction; fn returns whether to run the constraint pass.
    void act(std::string_view name, const ObjPtr& page, const std::function<void(Transaction&)>& fn,
        bool constraints = true);
    void resolve(Transaction& tx, const ObjPtr& page);
    ShapeList reorder(
        std::string_view name, const OptionalShapes& shapes, bool (*op)(Transaction&, const ObjPtr&));
    ShapeList align(std::string_view name, const OptionalShapes& shapes, Axis axis, Edge edge);
    ShapeList distribute(std::string_view name, const OptionalShapes& shapes, Axis axis);
    void applyProp(Transaction& tx, const ShapePtr& shape, const std::string& key, const Json& value);
    void reportFailure(const std::exception& error, const Failed& failed) const;
    void pasteContent(const std::shared_ptr<Page>& page, ClipboardContent content, const ShapesDone& done);
};

} // namespace brivo
