#pragma once

// Where the shapes of each page are: an R-tree over the drawn area of every
// top-level shape with its descendants, kept in step with the store. The
// editor's store hooks mark what changed (inside transactions, undo and redo
// alike); every query first brings the marked entries up to date, so a
// query always agrees with the document.
//
// A page's tree is built in one pass when the page is first queried, so
// opening a document costs nothing here until its page is drawn. A big
// page's areas are found and its tree packed on several threads, which read
// the shapes while the owner waits; a flush that changes a big share of a
// page packs it again rather than moving each entry.

#include "engine/model/Obj.h"
#include "engine/model/core.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brivo {

class Page;
class Shape;
class Store;

class ShapeIndex {
public:
    explicit ShapeIndex(Store& store);
    ~ShapeIndex();

    // An object entered, left or changed.
    void markChanged(Obj& obj);
    // Forgets every page: the document was replaced.
    void reset();

    // A top-level shape whose area changed; before or after is none when
    // it entered or left the page.
    struct Change {
        Page* page = nullptr;
        Shape* shape = nullptr;
        std::optional<Rect> before;
        std::optional<Rect> after;
        bool alive = false; // the shape is on the page now
    };
    // Brings the entries of indexed pages up to date with what was marked.
    std::vector<Change> flush();

    // Top-level shapes of the page whose area meets rect, in paint order.
    std::vector<Shape*> query(Page& page, const Rect& rect);
    // The indexed area of a top-level shape; none when not indexed.
    std::optional<Rect> areaOf(const Shape& shape) const;
    size_t size(Page& page);

    // The drawn area of a shape with its descendants.
    static Rect subtreeArea(const Shape& shape);

    // Where a big page's index is built on several threads: the areas in
    // runs of at least minRun shapes, the tree in parts of at least minPart
    // entries. A flush that marks at least minRepackMarks objects and a
    // repackShare-th of a page's entries packs the page again.
    struct Sizes {
        size_t minRun = 0;
        size_t minPart = 0;
        size_t minRepackMarks = 0;
        size_t repackShare = 0;
    };
    static void setSizes(const Sizes& sizes);
    static Sizes sizes();

private:
    struct PageEntries;
    struct Entries;
    PageEntries& entriesOf(Page& page);
    PageEntries* findPage(const Page* page);
    void dropPage(size_t slot);
    void removeEntry(const Shape* shape, std::vector<Change>& changes);
    void rebuildOrder(PageEntries& entries, const Page& page);
    // Whether the page is packed again at the end of this flush.
    bool repacks(PageEntries& entries);
    // Packs the pages marked to be packed again.
    void packChanged();
    // The slots of the entries of the page in slot pages_[page].
    std::vector<uint32_t> slotsOf(size_t page) const;

    Store& store_;
    struct Marked {
        const Obj* key = nullptr;
        std::weak_ptr<Obj> obj;
        // Taken while the object lives: it may be gone when the index flushes.
        const Shape* shape = nullptr;
    };
    // Each object once, in the order first marked; the set finds the ones
    // already in.
    std::vector<Marked> marked_;
    class PointerSet;
    std::unique_ptr<PointerSet> markedSet_;
    // The marks the flush under way takes, and the top-level shapes it
    // finds: kept between flushes for their memory.
    std::vector<Marked> flushing_;
    struct Top {
        Shape* key = nullptr;
        uint32_t page = 0; // slot in pages_
        uint32_t entry = 0; // its entry's slot, unless found again
        bool findEntry = false;
    };
    std::vector<Top> tops_;
    std::unique_ptr<PointerSet> topSet_;
    // Indexed pages by slot; a free slot is null. Documents have few pages.
    std::vector<std::unique_ptr<PageEntries>> pages_;
    // One entry per indexed top-level shape.
    std::unique_ptr<Entries> entries_;
    // Objects marked for the flush under way.
    size_t flushMarks_ = 0;
};

} // namespace brivo
