#include "engine/editor/ShapeIndex.h"

#include "engine/editor/ShapeTextArea.h"
#include "engine/model/Geometry.h"
#include "engine/model/ObjectPool.h"
#include "engine/model/Store.h"
#include "engine/model/WorkerPool.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/RoughDrawable.h"

#include <algorithm>
#include <atomic>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cfloat>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <typeinfo>

namespace brivo {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

constexpr uint32_t NO_ORDER = UINT32_MAX;
constexpr uint32_t NO_SLOT = UINT32_MAX;

using BoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<BoxPoint>;

// The rect with its corners in order.
Rect ordered(const Rect& r)
{
    return { Point { std::min(r[0][0], r[1][0]), std::min(r[0][1], r[1][1]) },
        Point { std::max(r[0][0], r[1][0]), std::max(r[0][1], r[1][1]) } };
}

// The tree's box for an area: ordered, and kept out of infinite and
// undefined arithmetic. Clamping keeps every meeting pair meeting; what
// the tree finds is then checked against the exact area.
Box toBox(const Rect& rect)
{
    static constexpr double limit = DBL_MAX / 4;
    auto tame = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit); };
    const Rect r = ordered(
        Rect { Point { tame(rect[0][0]), tame(rect[0][1]) }, Point { tame(rect[1][0]), tame(rect[1][1]) } });
    return Box(BoxPoint(r[0][0], r[0][1]), BoxPoint(r[1][0], r[1][1]));
}

// Both ordered; edges that touch meet.
bool meets(const Rect& a, const Rect& b)
{
    return a[0][0] <= b[1][0] && b[0][0] <= a[1][0] && a[0][1] <= b[1][1] && b[0][1] <= a[1][1];
}

// Non-finite areas (a broken shape) are kept out of the tree's arithmetic.
Rect sane(const Rect& r)
{
    for (const Point& p : r) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return { Point { 0, 0 }, Point { 0, 0 } };
    }
    return r;
}

// A shape's drawn area. A hand-drawn figure strays past the viewport: the
// generator moves ends and controls by up to maxRandomnessOffset, bows sides
// in proportion to their length and wobbles ellipse radii by a part of the
// radius, all times the roughness. Text may reach out of its box. Culling
// and damage trust this area, so it errs on the generous side.
Rect drawnArea(const Shape& s)
{
    // The bounding box too: rubber bands test it (it may reach beyond a rotated outline).
    Rect area = geometry::unionRect(sane(s.getViewport()), sane(s.getBoundingRect()));
    // Hand-drawn underlines stray with the rest.
    if (const std::optional<Rect> text = shapeTextArea(s))
        area = geometry::unionRect(area, *text);
    if (s.roughness > 0 && std::isfinite(s.roughness)) {
        const RoughOptions o;
        const double size = std::max(area[1][0] - area[0][0], area[1][1] - area[0][1]);
        const double reach = s.roughness
            * (2 * o.maxRandomnessOffset + (o.bowing * o.maxRandomnessOffset / 100 + 0.1) * size);
        area = geometry::expandRect(area, reach);
    }
    return area;
}

// By the exact type, as no type derives from Page: a failing cast for each
// marked shape adds up in a batch of thousands.
Page* pageOrNull(Obj* obj)
{
    return obj && typeid(*obj) == typeid(Page) ? static_cast<Page*>(obj) : nullptr;
}

} // namespace

// What the index keeps of one top-level shape. Written whole ({} for a free
// slot): the list leaves new entries unwritten.
struct IndexEntry {
    const Shape* shape; // null: a free slot
    Rect area;
    uint32_t page; // slot in pages_
    uint32_t order; // place among the page's children, valid while the page's order is
};

// Leaves the elements a resize adds unwritten: a big page's entries are
// first written, and their memory first touched, by the threads that find
// their areas.
template <typename T> struct UnwrittenAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <typename U> UnwrittenAllocator(const UnwrittenAllocator<U>&) { }
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using EntryList = std::vector<IndexEntry, UnwrittenAllocator<IndexEntry>>;

namespace {

// The trees hold entry slots and read each slot's box from its entry.
struct AreaOfSlot {
    using result_type = Box;
    const EntryList* list = nullptr;
    Box operator()(uint32_t slot) const { return toBox((*list)[slot].area); }
};

// Nodes whose elements are sized to what they hold: a leaf of slots is then
// a tenth of the size of one that has room for an inner node's boxes.
using Tree = bgi::rtree<uint32_t, bgi::dynamic_quadratic, AreaOfSlot>;
const bgi::dynamic_quadratic treeParameters(16);

std::atomic<size_t> minRunSize { 2048 };
std::atomic<size_t> minPartSize { 16384 };
std::atomic<size_t> minRepackMarks { 4096 };
std::atomic<size_t> repackShare { 8 };

// The threads that build a big page's index besides the calling one; none
// on one core, and none for an editor whose objects come from a pool of its
// thread's own.
WorkerPool* builders()
{
    static const unsigned threads = std::min(std::thread::hardware_concurrency(), 8u);
    if (threads < 2 || ObjectPool::threadScoped())
        return nullptr;
    // Never destroyed: its threads wait for work until the process ends.
    static WorkerPool* pool = new WorkerPool(threads - 1);
    return pool;
}

size_t builderThreads()
{
    const WorkerPool* pool = builders();
    return pool ? pool->maxThreads() + 1 : 1;
}

// work(i) for every i below count, on the builders and this thread, which
// takes jobs too: the pool may be busy with another index. What a job
// throws is thrown here once all have ended.
template <typename Work> void inParallel(size_t count, const Work& work)
{
    WorkerPool* pool = builders();
    if (count == 1 || !pool) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<size_t> next { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto take = [&] {
        try {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(i);
        } catch (...) {
            next = count;
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        WorkerPool::Group group(*pool);
        for (size_t t = 1; t < std::min<size_t>(count, pool->maxThreads() + 1); ++t)
            group.start(take);
        take();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// A page's tree in parts, each packed from a run of the page's entries. A
// big page's parts are packed on several threads at once; a query asks
// every part, which costs a few nodes more than one tree would.
class PartedTree {
public:
    explicit PartedTree(const EntryList& list)
        : list_(&list)
    { }

    // Replaces what the tree held.
    void pack(const std::vector<uint32_t>& slots)
    {
        const size_t count
            = std::clamp<size_t>(slots.size() / std::max<size_t>(minPartSize, 1), 1, builderThreads());
        parts_.clear();
        for (size_t i = 0; i < count; ++i)
            parts_.emplace_back(treeParameters, AreaOfSlot { list_ });
        inParallel(count, [&](size_t i) {
            const auto from = slots.begin() + ptrdiff_t(slots.size() * i / count);
            const auto to = slots.begin() + ptrdiff_t(slots.size() * (i + 1) / count);
            // The packing constructor builds a better tree than inserting one by one.
            parts_[i] = Tree(from, to, treeParameters, AreaOfSlot { list_ });
        });
    }

    void insert(uint32_t slot)
    {
        if (parts_.empty())
            parts_.emplace_back(treeParameters, AreaOfSlot { list_ });
        parts_.back().insert(slot);
    }

    // Found by the area its entry holds, which must not have changed since it went in.
    void remove(uint32_t slot)
    {
        for (Tree& part : parts_) {
            if (part.remove(slot))
                return;
        }
    }

    template <typename Visit> void forEach(const Visit& visit) const
    {
        for (const Tree& part : parts_) {
            for (uint32_t slot : part)
                visit(slot);
        }
    }

    void query(const Box& box, std::vector<uint32_t>& found) const
    {
        for (const Tree& part : parts_)
            part.query(bgi::intersects(box), std::back_inserter(found));
    }

private:
    const EntryList* list_;
    std::vector<Tree> parts_;
};

// Slots by shape, open addressing with linear probing. A cell holds the
// slot + 1 (0: empty) and a part of the key's hash, so a probe reads the
// entry only when that part matches.
class SlotTable {
public:
    uint32_t find(const Shape* shape, const EntryList& list) const
    {
        if (cells_.empty())
            return NO_SLOT;
        const uint64_t h = hash(shape);
        for (size_t i = home(h);; i = (i + 1) & mask()) {
            const uint64_t cell = cells_[i];
            if (!cell)
                return NO_SLOT;
            if (print(cell) == print(h) && list[slotOf(cell)].shape == shape)
                return slotOf(cell);
        }
    }

    void insert(const Shape* shape, uint32_t slot)
    {
        if ((count_ + 1) * 5 > cells_.size() * 4)
            rehash(std::max<size_t>(cells_.size() * 2, 16));
        place(hash(shape), slot);
        ++count_;
    }

    // Slots [from, list.size()), none of whose shapes is in the table yet.
    void insertAll(const EntryList& list, uint32_t from)
    {
        reserve(count_ + (list.size() - from));
        // The cells lie far apart: each is asked for well before it is written.
        constexpr size_t AHEAD = 16;
        for (size_t slot = from; slot < list.size(); ++slot) {
            if (slot + AHEAD < list.size())
                __builtin_prefetch(&cells_[home(hash(list[slot + AHEAD].shape))], 1);
            place(hash(list[slot].shape), uint32_t(slot));
        }
        count_ += list.size() - from;
    }

    void erase(const Shape* shape, const EntryList& list)
    {
        if (cells_.empty())
            return;
        const uint64_t h = hash(shape);
        size_t i = home(h);
        for (;; i = (i + 1) & mask()) {
            const uint64_t cell = cells_[i];
            if (!cell)
                return;
            if (print(cell) == print(h) && list[slotOf(cell)].shape == shape)
                break;
        }
        // Shift back the cells after the hole that may sit in it.
        for (size_t j = (i + 1) & mask();; j = (j + 1) & mask()) {
            const uint64_t cell = cells_[j];
            if (!cell)
                break;
            const size_t k = homeOfCell(cell);
            // Moves into the hole when its home is not between the hole and it.
            if (((j - k) & mask()) >= ((j - i) & mask())) {
                cells_[i] = cell;
                i = j;
            }
        }
        cells_[i] = 0;
        --count_;
    }

    void reserve(size_t count)
    {
        size_t size = std::max<size_t>(cells_.size(), 16);
        while (count * 5 > size * 4)
            size *= 2;
        if (size != cells_.size())
            rehash(size);
    }

    void clear()
    {
        cells_ = {};
        count_ = 0;
    }

    size_t size() const { return count_; }

private:
    static uint64_t hash(const Shape* shape) { return uint64_t(uintptr_t(shape)) * 0x9E3779B97F4A7C15ULL; }
    static uint32_t print(uint64_t v) { return uint32_t(v >> 32); }
    static uint32_t slotOf(uint64_t cell) { return uint32_t(cell) - 1; }
    size_t mask() const { return cells_.size() - 1; }
    size_t home(uint64_t h) const { return size_t(h >> 32) & mask(); }
    size_t homeOfCell(uint64_t cell) const { return size_t(print(cell)) & mask(); }

    void place(uint64_t h, uint32_t slot)
    {
        size_t i = home(h);
        while (cells_[i])
            i = (i + 1) & mask();
        cells_[i] = uint64_t(print(h)) << 32 | (uint64_t(slot) + 1);
    }

    void rehash(size_t size)
    {
        std::vector<uint64_t> old = std::move(cells_);
        cells_.assign(size, 0);
        for (uint64_t cell : old) {
            if (cell) {
                size_t i = homeOfCell(cell);
                while (cells_[i])
                    i = (i + 1) & mask();
                cells_[i] = cell;
            }
        }
    }

    std::vector<uint64_t> cells_;
    size_t count_ = 0;
};

} // namespace

struct ShapeIndex::Entries {
    EntryList list;
    std::vector<uint32_t> freeSlots;
    SlotTable slots;

    uint32_t find(const Shape* shape) const { return slots.find(shape, list); }
    IndexEntry* get(const Shape* shape)
    {
        const uint32_t slot = find(shape);
        return slot == NO_SLOT ? nullptr : &list[slot];
    }
    uint32_t add(const IndexEntry& entry)
    {
        uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
            list[slot] = entry;
        } else {
            slot = uint32_t(list.size());
            list.push_back(entry);
        }
        slots.insert(entry.shape, slot);
        return slot;
    }
    void erase(uint32_t slot)
    {
        slots.erase(list[slot].shape, list);
        list[slot] = {};
        freeSlots.push_back(slot);
    }
    void clear()
    {
        list = {};
        freeSlots = {};
        slots.clear();
    }
};

// Pointers, open addressing with linear probing: a batch of thousands of
// marks costs no allocation for each.
class ShapeIndex::PointerSet {
public:
    // False when p was in already.
    bool insert(const void* p)
    {
        if ((count_ + 1) * 2 > cells_.size())
            rehash(std::max<size_t>(cells_.size() * 2, 16));
        for (size_t i = home(p);; i = (i + 1) & mask()) {
            if (cells_[i] == p)
                return false;
            if (!cells_[i]) {
                cells_[i] = p;
                ++count_;
                return true;
            }
        }
    }

    void reserve(size_t count)
    {
        size_t size = std::max<size_t>(cells_.size(), 16);
        while (count * 2 > size)
            size *= 2;
        if (size != cells_.size())
            rehash(size);
    }

    // Empties the set, which holds exactly the given keys: a few are
    // cleared where they sit, without a walk over every cell.
    template <typename Keys> void clear(const Keys& keys)
    {
        if (count_ * 8 < cells_.size()) {
            // Every key goes, so no probe run needs to stay whole; a key is
            // looked for past the cells already cleared on its way.
            for (const auto& key : keys) {
                size_t i = home(key.key);
                while (cells_[i] != key.key)
                    i = (i + 1) & mask();
                cells_[i] = nullptr;
            }
        } else {
            std::fill(cells_.begin(), cells_.end(), nullptr);
        }
        count_ = 0;
    }

    void release()
    {
        cells_ = {};
        count_ = 0;
    }

private:
    size_t mask() const { return cells_.size() - 1; }
    size_t home(const void* p) const
    {
        return size_t((uint64_t(uintptr_t(p)) * 0x9E3779B97F4A7C15ULL) >> 32) & mask();
    }

    void rehash(size_t size)
    {
        std::vector<const void*> old = std::move(cells_);
        cells_.assign(size, nullptr);
        for (const void* p : old) {
            if (p) {
                size_t i = home(p);
                while (cells_[i])
                    i = (i + 1) & mask();
                cells_[i] = p;
            }
        }
    }

    std::vector<const void*> cells_;
    size_t count_ = 0;
};

struct ShapeIndex::PageEntries {
    explicit PageEntries(const EntryList& list)
        : tree(list)
    { }
    const Page* key = nullptr;
    std::weak_ptr<Obj> page;
    PartedTree tree;
    size_t count = 0;
    bool orderDirty = true;
    // Packed again at the end of the flush that changes it: its tree is not
    // kept in step until then.
    bool repack = false;
};

ShapeIndex::ShapeIndex(Store& store)
    : store_(store)
    , markedSet_(std::make_unique<PointerSet>())
    , topSet_(std::make_unique<PointerSet>())
    , entries_(std::make_unique<Entries>())
{ }

ShapeIndex::~ShapeIndex() = default;

void ShapeIndex::markChanged(Obj& obj)
{
    if (pages_.empty())
        return;
    // The first mark of an object is the one kept, as for a map's emplace.
    if (markedSet_->insert(&obj))
        marked_.push_back({ &obj, obj.weak_from_this(), asShape(&obj) });
}

void ShapeIndex::reset()
{
    marked_.clear();
    markedSet_->release();
    pages_.clear();
    entries_->clear();
}

Rect ShapeIndex::subtreeArea(const Shape& shape)
{
    Rect area = drawnArea(shape);
    // A frame is also hit by its title above it.
    // By the exact type, as no type derives from Frame: a failing cast for each shape adds up.
    if (typeid(shape) == typeid(Frame))
        area = geometry::unionRect(area, sane(static_cast<const Frame&>(shape).titleArea()));
    if (shape.children.empty())
        return area;
    std::vector<const Obj*> stack { &shape };
    while (!stack.empty()) {
        const Obj* obj = stack.back();
        stack.pop_back();
        for (const ObjPtr& child : obj->children) {
            stack.push_back(child.get());
            if (const Shape* s = asShape(child.get()))
                area = geometry::unionRect(area, drawnArea(*s));
        }
    }
    return area;
}

ShapeIndex::PageEntries* ShapeIndex::findPage(const Page* page)
{
    for (const auto& entries : pages_) {
        if (entries && entries->key == page)
            return entries.get();
    }
    return nullptr;
}

void ShapeIndex::dropPage(size_t slot)
{
    // From the entries, not the tree: a page packed again at the end of a flush has a stale one.
    for (uint32_t entry : slotsOf(slot))
        entries_->erase(entry);
    pages_[slot].reset();
    while (!pages_.empty() && !pages_.back())
        pages_.pop_back();
}

ShapeIndex::PageEntries& ShapeIndex::entriesOf(Page& page)
{
    if (PageEntries* found = findPage(&page)) {
        if (found->page.lock().get() == &page)
            return *found;
        // Another page that lived at the same address.
        for (size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i].get() == found)
                dropPage(i);
        }
    }
    size_t slot = 0;
    while (slot < pages_.size() && pages_[slot])
        ++slot;
    if (slot == pages_.size())
        pages_.emplace_back();
    pages_[slot] = std::make_unique<PageEntries>(entries_->list);
    PageEntries& entries = *pages_[slot];
    entries.key = &page;
    entries.page = page.weak_from_this();
    std::vector<uint32_t> values;
    values.reserve(page.children.size());
    EntryList& list = entries_->list;
    list.reserve(list.size() + page.children.size());
    // A shape still indexed on another page moves here; none is when nothing was indexed.
    if (entries_->slots.size() == 0 && entries_->freeSlots.empty()) {
        // The entries and their areas first, found on several threads, then their slots in one pass.
        const size_t first = list.size(), listed = page.children.size();
        list.resize(first + listed);
        const size_t runs
            = std::clamp<size_t>(listed / std::max<size_t>(minRunSize, 1), 1, 4 * builderThreads());
        std::atomic<bool> others { false };
        inParallel(runs, [&](size_t run) {
            for (size_t i = listed * run / runs, end = listed * (run + 1) / runs; i < end; ++i) {
                if (const Shape* s = asShape(page.children[i].get())) {
                    list[first + i] = { s, subtreeArea(*s), uint32_t(slot), uint32_t(i) };
                } else {
                    list[first + i] = {};
                    others = true;
                }
            }
        });
        // Children that are not shapes keep no entry.
        if (others)
            list.erase(std::remove_if(list.begin() + ptrdiff_t(first), list.end(),
                           [](const IndexEntry& e) { return !e.shape; }),
                list.end());
        entries_->slots.insertAll(list, uint32_t(first));
        for (size_t entry = first; entry < list.size(); ++entry)
            values.push_back(uint32_t(entry));
    } else {
        entries_->slots.reserve(entries_->slots.size() + page.children.size());
        std::vector<Change> unused;
        for (size_t i = 0; i < page.children.size(); ++i) {
            const Shape* s = asShape(page.children[i].get());
            if (!s)
                continue;
            removeEntry(s, unused);
            values.push_back(entries_->add({ s, subtreeArea(*s), uint32_t(slot), uint32_t(i) }));
        }
    }
    entries.count = values.size();
    entries.orderDirty = false;
    entries.tree.pack(values);
    return entries;
}

void ShapeIndex::removeEntry(const Shape* shape, std::vector<Change>& changes)
{
    const uint32_t slot = entries_->find(shape);
    if (slot == NO_SLOT)
        return;
    const IndexEntry entry = entries_->list[slot];
    if (entry.page < pages_.size() && pages_[entry.page]) {
        PageEntries& entries = *pages_[entry.page];
        // The tree finds the slot by the area it holds, so the entry goes after.
        if (!repacks(entries))
            entries.tree.remove(slot);
        --entries.count;
        entries.orderDirty = true;
        Page* page = static_cast<Page*>(entries.page.lock().get());
        changes.push_back({ page, const_cast<Shape*>(shape), entry.area, std::nullopt, false });
    }
    entries_->erase(slot);
}

void ShapeIndex::rebuildOrder(PageEntries& entries, const Page& page)
{
    const uint32_t slot = uint32_t(std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) {
        return p.get() == &entries;
    }) - pages_.begin());
    // Entries that are no longer children of the page keep no place.
    entries.tree.forEach([&](uint32_t entry) { entries_->list[entry].order = NO_ORDER; });
    for (size_t i = 0; i < page.children.size(); ++i) {
        IndexEntry* entry = entries_->get(static_cast<const Shape*>(asShape(page.children[i].get())));
        if (entry && entry->page == slot)
            entry->order = uint32_t(i);
    }
    entries.orderDirty = false;
}

std::vector<ShapeIndex::Change> ShapeIndex::flush()
{
    std::vector<Change> changes;
    if (marked_.empty()) {
        packChanged();
        return changes;
    }
    // Outside a flush nothing waits to be packed and nothing is held, also when one fails.
    struct Ended {
        ShapeIndex& index;
        ~Ended()
        {
            index.flushMarks_ = 0;
            index.topSet_->clear(index.tops_);
            index.tops_.clear();
            index.flushing_.clear();
        }
    } ended { *this };
    // The marks are taken into a list kept from the last flush, as are the
    // top-level shapes found: a drag flushes thousands at each step.
    std::vector<Marked>& marked = flushing_;
    marked.swap(marked_);
    markedSet_->clear(marked);
    changes.reserve(marked.size());
    flushMarks_ = marked.size();
    std::vector<Top>& tops = tops_;
    // Marks come in runs of one page: its slot, and whether it is in the
    // document, are found once for each run.
    const Page* lastPage = nullptr;
    uint32_t lastSlot = NO_SLOT;
    bool lastRooted = false;
    const auto slotOf = [&](const Page* page) {
        if (page != lastPage || !page) {
            lastPage = page;
            lastSlot = NO_SLOT;
            for (size_t i = 0; i < pages_.size(); ++i) {
                if (pages_[i] && pages_[i]->key == page) {
                    lastSlot = uint32_t(i);
                    break;
                }
            }
            const Obj* root = page;
            while (root && root->parent)
                root = root->parent;
            lastRooted = root && root == store_.root.get();
        }
        return lastSlot;
    };
    topSet_->reserve(marked.size());
    // Room for every top-level shape: one that goes in the set is sure to go in the list.
    tops.reserve(marked.size());
    for (const Marked& mark : marked) {
        // Nothing a flush does frees an object: one that lives now lives to the end of it.
        if (mark.obj.expired()) {
            if (mark.shape)
                removeEntry(mark.shape, changes);
            continue;
        }
        Obj* obj = const_cast<Obj*>(mark.key);
        if (auto* page = pageOrNull(obj)) {
            const uint32_t slot = slotOf(page);
            if (slot == NO_SLOT)
                continue;
            if (store_.has(*page))
                pages_[slot]->orderDirty = true;
            else {
                dropPage(slot);
                lastPage = nullptr;
            }
            continue;
        }
        Shape* shape = const_cast<Shape*>(mark.shape);
        if (!shape)
            continue;
        // The top-level shape holding this one, and its page.
        Shape* top = shape;
        while (top->parent && !pageOrNull(top->parent))
            top = asShape(top->parent);
        Page* page = top ? pageOrNull(top->parent) : nullptr;
        const uint32_t slot = page ? slotOf(page) : NO_SLOT;
        // As the store's has: indexed under its id, in the tree its page is in.
        const bool live = slot != NO_SLOT && lastRooted && store_.idIndex.find(shape->id) == shape;
        uint32_t entry = entries_->find(shape);
        if (entry != NO_SLOT && (top != shape || !live || entries_->list[entry].page != slot)) {
            removeEntry(shape, changes);
            entry = NO_SLOT;
        }
        if (live && topSet_->insert(top))
            tops.push_back({ top, slot, top == shape ? entry : NO_SLOT, top != shape });
    }
    for (const Top& t : tops) {
        Shape* top = t.key;
        Page* page = static_cast<Page*>(top->parent);
        const uint32_t slot = t.page;
        PageEntries& entries = *pages_[slot];
        const Rect area = subtreeArea(*top);
        // Found in the first pass when the mark was of the top-level shape itself.
        uint32_t entry = t.findEntry ? entries_->find(top) : t.entry;
        if (entry != NO_SLOT && entries_->list[entry].page != slot) {
            removeEntry(top, changes);
            entry = NO_SLOT;
        }
        std::optional<Rect> before;
        if (entry != NO_SLOT) {
            IndexEntry& e = entries_->list[entry];
            before = e.area;
            if (e.area != area) {
                const bool moved = !repacks(entries) && !bg::equals(toBox(e.area), toBox(area));
                if (moved)
                    entries.tree.remove(entry);
                e.area = area;
                if (moved)
                    entries.tree.insert(entry);
            }
        } else {
            const uint32_t added = entries_->add({ top, area, slot, 0 });
            if (!repacks(entries))
                entries.tree.insert(added);
            ++entries.count;
            entries.orderDirty = true;
        }
        changes.push_back({ page, top, before, area, true });
    }
    flushMarks_ = 0;
    packChanged();
    return changes;
}

void ShapeIndex::packChanged()
{
    // Also what a flush that failed left.
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i] && pages_[i]->repack) {
            pages_[i]->tree.pack(slotsOf(i));
            pages_[i]->repack = false;
        }
    }
}

bool ShapeIndex::repacks(PageEntries& entries)
{
    // Past a share of the page, packing it again costs less than moving each entry in its tree.
    if (!entries.repack && flushMarks_ >= minRepackMarks && flushMarks_ * repackShare >= entries.count)
        entries.repack = true;
    return entries.repack;
}

std::vector<uint32_t> ShapeIndex::slotsOf(size_t page) const
{
    std::vector<uint32_t> found;
    const EntryList& list = entries_->list;
    for (size_t entry = 0; entry < list.size(); ++entry) {
        if (list[entry].shape && list[entry].page == page)
            found.push_back(uint32_t(entry));
    }
    return found;
}

std::vector<Shape*> ShapeIndex::query(Page& page, const Rect& rect)
{
    flush();
    PageEntries& entries = entriesOf(page);
    if (entries.orderDirty)
        rebuildOrder(entries, page);
    std::vector<Shape*> out;
    const Rect probe = ordered(rect);
    if (std::isnan(probe[0][0]) || std::isnan(probe[0][1]) || std::isnan(probe[1][0])
        || std::isnan(probe[1][1]))
        return out;
    std::vector<uint32_t> found;
    entries.tree.query(toBox(probe), found);
    std::vector<std::pair<uint32_t, Shape*>> hits;
    hits.reserve(found.size());
    for (uint32_t slot : found) {
        const IndexEntry& e = entries_->list[slot];
        if (e.order != NO_ORDER && meets(ordered(e.area), probe))
            hits.emplace_back(e.order, const_cast<Shape*>(e.shape));
    }
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(hits.size());
    for (const auto& [i, s] : hits)
        out.push_back(s);
    return out;
}

std::optional<Rect> ShapeIndex::areaOf(const Shape& shape) const
{
    const uint32_t slot = entries_->find(&shape);
    return slot == NO_SLOT ? std::nullopt : std::optional<Rect>(entries_->list[slot].area);
}

size_t ShapeIndex::size(Page& page)
{
    flush();
    return entriesOf(page).count;
}

void ShapeIndex::setSizes(const Sizes& sizes)
{
    minRunSize = sizes.minRun;
    minPartSize = sizes.minPart;
    minRepackMarks = sizes.minRepackMarks;
    repackShare = sizes.repackShare;
}

ShapeIndex::Sizes ShapeIndex::sizes()
{
    return { minRunSize, minPartSize, minRepackMarks, repackShare };
}

} // namespace brivo
