/*
 * Turns drawing calls into a list of ops that can be replayed on a canvas later. A shape call
 * reads the current style, tries to record a generated hand-drawn figure, and otherwise appends a
 * plain op with its colour resolved. The colour as set is then noted against the newest op, so
 * that recolor can later resolve theme tokens again in place; the note must follow the push.
 * compact trims a finished recording and groups long texts into blocks, and draw uses those blocks
 * to pass over text the paint cannot reach.
 */
#include "engine/render/MemoCanvas.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/render/Canvas.h"
#include "engine/render/Context2D.h"
#include "engine/render/Coords.h"
#include "engine/render/CssColor.h"
#include "engine/render/FreehandStroke.h"
#include "engine/render/PlainFigures.h"
#include "engine/render/RoughDraw.h"
#include "engine/render/ThemeColorVariables.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>

namespace brivo {
namespace {

// The recording methods take degrees and the arc ops hold radians: 90 becomes pi / 2.
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// draw builds a Radii again from the same four positions, so the order here must match the order
// there.
std::array<double, 4> radiiOf(const Radii& r)
{
    return { r[0], r[1], r[2], r[3] };
}

// Joins several lambdas into one object whose call operator is picked by argument type. draw gives
// it no catch-all, so an op type without a handler there does not compile.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
// Lets draw write Overloaded { ... } without naming the lambda types, which have no names to
// write.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

enum class FillMode { Plain, Invisible, Rough };

} // namespace

namespace {

// Never emptied, so the lists stay where they are for the program's life;
// recordings are made on worker threads too.
const std::vector<double>* internDashes(const std::vector<double>& dashes)
{
    static std::mutex mutex;
    // Held through a pointer that is not deleted, so no destructor runs at exit while another
    // static object may still hold a DashList.
    static auto* lists = new std::set<std::vector<double>>;
    std::lock_guard lock(mutex);
    // insert gives back the element already present for an equal list, so equal dashes share one
    // address. Set nodes do not move as the set grows, which keeps the addresses handed out
    // earlier valid.
    return &*lists->insert(dashes).first;
}

} // namespace

op::DashList::DashList()
{
    // The empty list is looked up once; later default constructions copy the pointer and take no
    // lock.
    static const std::vector<double>* const none = internDashes({});
    dashes_ = none;
}

// An empty list goes through the default constructor, which avoids the lock, and either way
// dashes_ ends up pointing at a list.
op::DashList::DashList(const std::vector<double>& dashes)
    : dashes_(dashes.empty() ? DashList().dashes_ : internDashes(dashes))
{ }

const char* drawOpType(const DrawOp& op)
{
    // index() is the op's position among the alternatives of DrawOp, so this table has to keep
    // that order. An op type inserted in the middle needs its name at the same place, or the names
    // after it shift.
    static const char* names[] = { "line", "strokeRect", "fillRect", "strokeRoundRect", "fillRoundRect",
        "strokeEllipse", "fillEllipse", "polyline", "strokeCurve", "fillCurve", "strokePolygon",
        "fillPolygon", "strokeArc", "fillArc", "strokePath", "fillPath", "strokeFreehand", "fillText",
        "drawImage", "rough" };
    return names[op.index()];
}

double drawOpAlpha(const DrawOp& op)
{
    // The generic lambda is compiled for every op type, so each of them must have an alpha member.
    return std::visit([](const auto& o) { return o.alpha; }, op);
}

void MemoCanvas::storeState()
{
    // The cast copies just the CanvasStyle part of this object, so restoring a state brings the
    // style back and takes no recorded op away.
    stateStack.push_back(static_cast<const CanvasStyle&>(*this));
}

void MemoCanvas::restoreState()
{
    // A restore without a matching store leaves the style as it is.
    if (!stateStack.empty()) {
        static_cast<CanvasStyle&>(*this) = std::move(stateStack.back());
        stateStack.pop_back();
    }
}

void MemoCanvas::clear()
{
    // The token notes hold indices into ops and the text blocks hold ranges of it, so they go
    // together with the ops. The current style and the stored states stay.
    ops.clear();
    tokenColors_.clear();
    otherTokens_ = false;
    textBlocks_.blocks.reset();
}

// Meant for a recording that is finished: the stored states are dropped, so a restoreState after
// this finds nothing to restore.
void MemoCanvas::compact()
{
    ops.shrink_to_fit();
    tokenColors_.shrink_to_fit();
    // Assigning {} would keep the room the snapshots took.
    std::vector<CanvasStyle>().swap(stateStack);
    // Made last, from the final list of ops. Ops recorded afterwards change the count, and draw
    // then ignores the blocks.
    makeTextBlocks();
}

// Estimates the memory held outside the object itself. A figure or parsed path shared with another
// recording is counted in full here as well, while dash lists and pictures are not counted.
std::size_t MemoCanvas::bytes() const
{
    // A string with a capacity of up to 15 is taken to lie inside its object and adds nothing; a
    // capacity of 20 adds 21, with the terminator.
    auto textBytes = [](const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; };
    auto itemBytes = [&](const PathItems& items) {
        std::size_t n = items.capacity() * sizeof(PathItem);
        for (const PathItem& item : items)
            n += textBytes(item.letter) + item.values.capacity() * sizeof(double);
        return n;
    };
    auto pathBytes = [&](const std::shared_ptr<const Path2D>& path) {
        return path ? sizeof(Path2D) + textBytes(path->pathData) + std::size_t(path->path.elementCount()) * 24
                + path->closedSubpaths.capacity() * sizeof(int)
                    : 0;
    };
    // Capacities are counted rather than sizes, so the result drops after compact has trimmed the
    // vectors.
    std::size_t n = ops.capacity() * sizeof(DrawOp) + tokenColors_.capacity() * sizeof(TokenColor)
        + stateStack.capacity() * sizeof(CanvasStyle);
    if (textBlocks_.blocks)
        n += sizeof(TextBlocks) + textBlocks_.blocks->blocks.capacity() * sizeof(TextBlock);
    for (const DrawOp& d : ops) {
        n += std::visit(
            [&](const auto& o) -> std::size_t {
                using T = std::decay_t<decltype(o)>;
                // These two must come before the branch that looks for path.capacity(): their path
                // is a PathItems, which has a capacity too and would be counted there as points.
                if constexpr (std::is_same_v<T, op::StrokePath> || std::is_same_v<T, op::FillPath>)
                    return itemBytes(o.path) + pathBytes(o.path2d);
                else if constexpr (std::is_same_v<T, op::StrokeFreehand>)
                    return pathBytes(o.path2d);
                else if constexpr (requires { o.path.capacity(); })
                    return o.path.capacity() * sizeof(Point);
                else if constexpr (std::is_same_v<T, op::FillText>)
                    return textBytes(o.text);
                else if constexpr (std::is_same_v<T, op::Rough>)
                    return o.figure
                        ? sizeof(FlatRoughFigure) + o.figure->sets.capacity() * sizeof(FlatRoughFigure::Set)
                            + o.figure->steps.capacity() + o.figure->numbers.capacity() * sizeof(double)
                        : 0;
                else
                    return 0;
            },
            d);
    }
    return n;
}

namespace {

// The box a measured text step paints in, when it has one.
std::optional<QRectF> measuredBox(const op::FillText& o)
{
    // o.y is the baseline, so the box starts one ascent above it: y 100 with ascent 12 and descent
    // 4 gives a top of 88 and a height of 16.
    const double h = o.ascent + o.descent;
    // A negative width marks a text that was not measured. The negated comparison also turns away
    // a height that is NaN; a width of zero is accepted.
    if (o.width < 0 || !(h > 0))
        return std::nullopt;
    const QRectF box(o.x, o.y - o.ascent, o.width, h);
    // NaN or infinite extents cannot be compared with the visible area, so such a text counts as
    // having no box and is painted the ordinary way.
    if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.width())
        || !std::isfinite(box.height()))
        return std::nullopt;
    return box;
}

} // namespace

// Groups neighbouring measured texts of one font, colour and token, and gives each group the union
// of its boxes. draw can then pass over up to 64 steps with one test.
void MemoCanvas::makeTextBlocks()
{
    // Short texts are tested line by line at no cost worth a block.
    constexpr size_t fewLines = 256, blockSize = 64;
    // Dropped before the early return below, so a recording with too few measured texts is left
    // without blocks rather than with old ones.
    textBlocks_.blocks.reset();
    size_t measured = 0;
    for (const DrawOp& d : ops)
        if (const auto* t = std::get_if<op::FillText>(&d); t && t->width >= 0)
            ++measured;
    if (measured < fewLines)
        return;
    auto made = std::make_unique<TextBlocks>();
    // draw compares this count with its own ops to tell whether the blocks still describe them.
    made->steps = ops.size();
    const op::FillText* head = nullptr;
    // A block's steps also take their colour from one token or none, so that they
    // keep one colour through every theme and recolor leaves the blocks as they are.
    const std::string* headToken = nullptr;
    // Notes are appended as ops are, so they are already sorted by op index and one forward walk
    // beside the loop finds each text's note.
    auto tokens = tokenColors_.begin();
    for (size_t i = 0; i < ops.size(); ++i) {
        const auto* t = std::get_if<op::FillText>(&ops[i]);
        const std::optional<QRectF> box = t ? measuredBox(*t) : std::nullopt;
        // A step that is not a text with a box ends the run. A block is skipped as a whole, so it
        // may not span a step that has to be drawn.
        if (!box) {
            head = nullptr;
            continue;
        }
        while (tokens != tokenColors_.end() && tokens->op < i)
            ++tokens;
        // Tokens are compared by address, as in recolor. A text whose colour is a plain value has
        // no note and gives null here.
        const std::string* token = tokens != tokenColors_.end() && tokens->op == i ? tokens->token : nullptr;
        // head is tested first because made->blocks may still be empty, and back() needs an
        // element. With a block starting at step 100, step 163 still joins it and step 164 starts
        // the next.
        if (!head || !(t->font == head->font) || !(t->fontColor == head->fontColor) || token != headToken
            || i - made->blocks.back().first >= blockSize) {
            head = t;
            headToken = token;
            made->blocks.push_back({ std::uint32_t(i), std::uint32_t(i), QRectF(), QRectF() });
        }
        TextBlock& b = made->blocks.back();
        const double h = box->height();
        // end is one past the last step of the block.
        b.end = std::uint32_t(i + 1);
        // The margins must equal those draw uses for a single text: a box 16 high grows by 16 on
        // each side for reach and by 8 for noted. The first union with a null rectangle yields the
        // box itself.
        b.reach |= box->adjusted(-h, -h, h, h);
        // An empty text belongs to the block and widens its reach, but has nothing to count as
        // painted.
        if (!t->text.empty())
            b.noted |= box->adjusted(-h / 2, -h / 2, h / 2, h / 2);
    }
    made->blocks.shrink_to_fit();
    textBlocks_.blocks = std::move(made);
}

namespace {

// Whether a colour paints: the generator leaves out outlines that do not.
bool paints(const std::string& color)
{
    if (color == "none")
        return false;
    const auto parsed = parseCssColor(color);
    // A colour the parser does not understand counts as painting; a parsed one with alpha 0, such
    // as #ffffff00, does not.
    return !parsed || parsed->alpha() > 0;
}

// Where an op keeps its one colour; null for figures and pictures.
Atom* colorOf(DrawOp& d)
{
    return std::visit(
        [](auto& o) -> Atom* {
            // The field is picked at compile time by which member exists. Stroked shapes keep
            // their colour inside stroke, filled ones in fillColor, and a freehand line directly
            // in strokeColor because it is drawn as a filled outline.
            if constexpr (requires { o.stroke.strokeColor; })
                return &o.stroke.strokeColor;
            else if constexpr (requires { o.fillColor; })
                return &o.fillColor;
            else if constexpr (requires { o.strokeColor; })
                return &o.strokeColor;
            else if constexpr (requires { o.fontColor; })
                return &o.fontColor;
            else
                return nullptr;
        },
        d);
}

} // namespace

// The note goes to the last op, so this must be called right after the push: with five ops
// recorded it names index 4. Plain colour values need no note, since they do not depend on the
// theme.
void MemoCanvas::noteColor(const std::string& color, ColorField field)
{
    if (color.empty() || color[0] != '$' || ops.empty())
        return;
    // A $ colour without a known token cannot be resolved again from a note, so one flag records
    // that it occurred and recolor then refuses the whole recording.
    if (const std::string* token = ThemeColorVariables::token(color))
        tokenColors_.push_back({ std::uint32_t(ops.size() - 1), field, token });
    else
        otherTokens_ = true;
}

// Resolves the noted tokens against target and writes the results into the ops. False means that
// this recording cannot take the target's colours in place; notes handled before the refusal may
// already have been applied.
bool MemoCanvas::recolor(const Canvas& target)
{
    if (otherTokens_)
        return false;
    // The lines of a long text name one token thousands of times: resolved once.
    const std::string* lastToken = nullptr;
    std::optional<Atom> lastColor;
    for (const TokenColor& t : tokenColors_) {
        DrawOp& d = ops[t.op];
        auto* rough = std::get_if<op::Rough>(&d);
        if (!rough) {
            // A figure may carry two notes on one op, for fill and stroke, and is handled below;
            // the other noted ops have a single colour field.
            if (Atom* field = colorOf(d)) {
                // Tests lastColor too, as there is no resolved colour before the first note.
                if (!lastColor || t.token != lastToken) {
                    lastColor = Atom(target.resolveColor(*t.token));
                    lastToken = t.token;
                }
                *field = *lastColor;
            }
            continue;
        }
        // Figures keep colours as strings and do not use the cached Atom, so their tokens are
        // resolved for each note.
        std::string color = target.resolveColor(*t.token);
        const bool fill = t.field == ColorField::FigureFill;
        // A stroke of none is compared and stored as transparent, whereas a fill keeps none as it
        // is.
        if (!fill && color == "none")
            color = "transparent";
        const std::string& old = fill ? rough->figure->fill : rough->figure->stroke;
        if (old == color)
            continue;
        // A stroke going from #000000 to #ffffff00 stops here: the figure was generated with its
        // outlines, and a new colour cannot remove them or, the other way round, add them.
        if (paints(old) != paints(color))
            return false;
        // A figure another recording shares is copied first.
        std::shared_ptr<FlatRoughFigure> own = rough->figure.use_count() == 1
            ? std::const_pointer_cast<FlatRoughFigure>(rough->figure)
            : std::make_shared<FlatRoughFigure>(*rough->figure);
        (fill ? own->fill : own->stroke) = std::move(color);
        // The op takes over the recoloured figure, which is either the one it held alone or a
        // copy, so other recordings keep their colours.
        rough->figure = std::move(own);
    }
    return true;
}

// Keeps a bare pointer without taking ownership, so the canvas has to stay alive while it is
// bound. Colours and text measures of later calls come from it; null unbinds.
void MemoCanvas::setCanvas(Canvas* bound)
{
    canvas = bound;
}

// The setters affect later calls and leave recorded ops alone. Colours are kept as given, tokens
// included, and are resolved when a shape is recorded.
MemoCanvas& MemoCanvas::setStrokeColor(const std::string& value)
{
    strokeColor = value;
    return *this;
}
MemoCanvas& MemoCanvas::setStrokeWidth(double value)
{
    strokeWidth = value;
    return *this;
}
// The values are multiples of the stroke width, not lengths; strokeFields scales them.
MemoCanvas& MemoCanvas::setStrokePattern(const std::vector<double>& value)
{
    strokePattern = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFillColor(const std::string& value)
{
    fillColor = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFillStyle(const std::string& value)
{
    fillStyle = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFontColor(const std::string& value)
{
    fontColor = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFont(const std::string& value)
{
    font = value;
    return *this;
}
MemoCanvas& MemoCanvas::setAlpha(double value)
{
    alpha = value;
    return *this;
}
MemoCanvas& MemoCanvas::setRoughness(double value)
{
    roughness = value;
    return *this;
}

std::string MemoCanvas::resolveColor(const std::string& color) const
{
    // A bound canvas decides alone, including for the named colours below.
    if (canvas)
        return canvas->resolveColor(color);
    // Unbound: the Canvas defaults, so a recording never reads a null canvas.
    if (color == Color::BACKGROUND)
        return "#ffffff";
    if (color == Color::FOREGROUND)
        return "#000000";
    if (color == Color::TRANSPARENT)
        return "#ffffff00";
    // Other $ tokens have no value without a canvas and become mid grey; text that does not start
    // with $ passes through unchanged.
    return !color.empty() && color[0] == '$' ? "#7f7f7f" : color;
}

op::Stroke MemoCanvas::strokeFields() const
{
    std::vector<double> dash;
    // Scaled with the width in force at recording: a pattern of {2, 1} at width 3 becomes {6, 3}.
    // An empty pattern stays empty and gives a solid line.
    for (double d : strokePattern)
        dash.push_back(d * strokeWidth);
    return { resolveColor(strokeColor), strokeWidth, op::DashList(dash) };
}

// Returns true when it has recorded the figure, and the caller must then leave out its plain op. A
// roughness of zero, below zero or NaN gives false and records nothing.
bool MemoCanvas::recordRoughStroke(double seed, bool preserveVertices, bool multiStroke,
    const std::function<RoughDrawable(const RoughOptions&)>& generate)
{
    if (!(roughness > 0))
        return false;
    // The last argument is true for a pattern of two or more values, such as {5, 5}, unless the
    // caller passes multiStroke. An empty or single-value pattern does not set it.
    RoughOptions o = roughStrokeSettings(generator.defaultOptions(), *this, resolveColor(strokeColor), seed,
        preserveVertices, !multiStroke && strokePattern.size() > 1);
    // The figure is generated once, here, and stored flat, so every replay draws the same wobble
    // without running the generator.
    ops.push_back(op::Rough { alpha, std::make_shared<const FlatRoughFigure>(generate(o)) });
    noteColor(strokeColor);
    return true;
}

bool MemoCanvas::recordRoughFill(
    double seed, bool preserveVertices, const std::function<RoughDrawable(const RoughOptions&)>& generate)
{
    // A smooth solid fill is left to the plain op. A patterned style goes to the generator even at
    // roughness 0, since its lines must be generated. With style none the caller records a plain
    // op in the transparent colour.
    if (fillStyle == FillStyle::NONE || (!(roughness > 0) && fillStyle == FillStyle::SOLID))
        return false;
    // The outline colour of a filled figure is the transparent one, so the visible outline has to
    // come from a separate stroke op.
    RoughOptions o = roughFillSettings(generator.defaultOptions(), *this, resolveColor(fillColor),
        resolveColor(std::string(Color::TRANSPARENT)), seed, preserveVertices);
    // Three stroke widths between hachure lines, with a lower bound: a width of 4 gives 12, unless
    // MIN_HACHURE_GAP is larger.
    o.hachureGap = std::max(MIN_HACHURE_GAP, 3 * strokeWidth);
    ops.push_back(op::Rough { alpha, std::make_shared<const FlatRoughFigure>(generate(o)) });
    // Two notes on one op: the field tells recolor which of them is the figure's fill and which
    // its stroke.
    noteColor(fillColor, ColorField::FigureFill);
    noteColor(std::string(Color::TRANSPARENT));
    return true;
}

// Gives the colour before resolving, so that callers can store the resolved value in the op and
// pass the same source to noteColor, which looks for a token in it.
std::string MemoCanvas::fillSource() const
{
    return fillStyle == FillStyle::NONE ? std::string(Color::TRANSPARENT) : fillColor.str();
}

MemoCanvas& MemoCanvas::line(double x1, double y1, double x2, double y2, double seed)
{
    // A width of zero, below zero or NaN records nothing; the other stroke methods begin with the
    // same test.
    if (!(strokeWidth > 0))
        return *this;
    // A recorded hand-drawn segment keeps the double outline even when dashed.
    if (recordRoughStroke(
            seed, false, true, [&](const RoughOptions& o) { return generator.line(x1, y1, x2, y2, o); }))
        return *this;
    ops.push_back(op::Line { alpha, strokeFields(), x1, y1, x2, y2 });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::strokeRect(double x1, double y1, double x2, double y2, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughStroke(seed, false, false,
            [&](const RoughOptions& o) { return generator.rectangle(b.x, b.y, b.w, b.h, o); }))
        return *this;
    ops.push_back(op::StrokeRect { alpha, strokeFields(), b.x, b.y, b.w, b.h });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillRect(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughFill(
            seed, false, [&](const RoughOptions& o) { return generator.rectangle(b.x, b.y, b.w, b.h, o); }))
        return *this;
    ops.push_back(op::FillRect { alpha, resolveColor(fillSource()), fillStyle, b.x, b.y, b.w, b.h });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::rect(double x1, double y1, double x2, double y2, double seed)
{
    // Filled first so that the outline lies on top. Both get the same seed; the other combined
    // shapes work the same way.
    fillRect(x1, y1, x2, y2, seed);
    return strokeRect(x1, y1, x2, y2, seed);
}

MemoCanvas& MemoCanvas::strokeRoundRect(
    double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    Box b = normalizeBox(x1, y1, x2, y2);
    // The generator receives the rounded corners as path text, while the plain op keeps the box
    // and radii for draw to trace.
    if (recordRoughStroke(seed, true, false, [&](const RoughOptions& o) {
            return generator.path(plain::roundRectSvgPath(b.x, b.y, b.w, b.h, r), o);
        }))
        return *this;
    ops.push_back(op::StrokeRoundRect { alpha, strokeFields(), b.x, b.y, b.w, b.h, radiiOf(r) });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillRoundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughFill(seed, true, [&](const RoughOptions& o) {
            return generator.path(plain::roundRectSvgPath(b.x, b.y, b.w, b.h, r), o);
        }))
        return *this;
    ops.push_back(
        op::FillRoundRect { alpha, resolveColor(fillSource()), fillStyle, b.x, b.y, b.w, b.h, radiiOf(r) });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::roundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    fillRoundRect(x1, y1, x2, y2, r, seed);
    return strokeRoundRect(x1, y1, x2, y2, r, seed);
}

MemoCanvas& MemoCanvas::strokeEllipse(double x1, double y1, double x2, double y2, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    Box b = normalizeBox(x1, y1, x2, y2);
    // The generator wants the centre and the full size: a 40 by 30 box at (10, 20) gives a centre
    // of (30, 35). The plain op keeps the box.
    if (recordRoughStroke(seed, false, false, [&](const RoughOptions& o) {
            return generator.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, o);
        }))
        return *this;
    ops.push_back(op::StrokeEllipse { alpha, strokeFields(), b.x, b.y, b.w, b.h });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillEllipse(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughFill(seed, false, [&](const RoughOptions& o) {
            return generator.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, o);
        }))
        return *this;
    ops.push_back(op::FillEllipse { alpha, resolveColor(fillSource()), fillStyle, b.x, b.y, b.w, b.h });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::ellipse(double x1, double y1, double x2, double y2, double seed)
{
    fillEllipse(x1, y1, x2, y2, seed);
    return strokeEllipse(x1, y1, x2, y2, seed);
}

MemoCanvas& MemoCanvas::polyline(const Path& points, double seed)
{
    // Without points there is nothing to trace, so no op is added. The curve and polygon methods
    // do the same.
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    if (recordRoughStroke(
            seed, true, false, [&](const RoughOptions& o) { return generator.linearPath(points, o); }))
        return *this;
    ops.push_back(op::Polyline { alpha, strokeFields(), points });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::strokeCurve(const Path& points, double seed)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    if (recordRoughStroke(
            seed, false, false, [&](const RoughOptions& o) { return generator.curve(points, o); }))
        return *this;
    ops.push_back(op::StrokeCurve { alpha, strokeFields(), points });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillCurve(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    if (recordRoughFill(seed, false, [&](const RoughOptions& o) {
            // The rough curve is closed by repeating its first point, so A, B, C becomes A, B, C,
            // A. This relies on the test for empty points above. The plain op keeps the points as
            // given.
            Path closed = points;
            closed.push_back(points[0]);
            return generator.curve(closed, o);
        }))
        return *this;
    ops.push_back(op::FillCurve { alpha, resolveColor(fillSource()), fillStyle, points });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::curve(const Path& points, double seed)
{
    fillCurve(points, seed);
    return strokeCurve(points, seed);
}

MemoCanvas& MemoCanvas::strokePolygon(const Path& points, double seed)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    if (recordRoughStroke(
            seed, true, false, [&](const RoughOptions& o) { return generator.polygon(points, o); }))
        return *this;
    ops.push_back(op::StrokePolygon { alpha, strokeFields(), points });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillPolygon(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    if (recordRoughFill(seed, true, [&](const RoughOptions& o) { return generator.polygon(points, o); }))
        return *this;
    ops.push_back(op::FillPolygon { alpha, resolveColor(fillSource()), fillStyle, points });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::polygon(const Path& points, double seed)
{
    fillPolygon(points, seed);
    return strokePolygon(points, seed);
}

MemoCanvas& MemoCanvas::strokeArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    double start = radians(startDegrees), end = radians(endDegrees);
    // The generator takes a width and a height, so the radius is doubled: r 10 gives 20 by 20. The
    // flag after the angles is false here and true in fillArc.
    if (recordRoughStroke(seed, false, false,
            [&](const RoughOptions& o) { return generator.arc(cx, cy, 2 * r, 2 * r, start, end, false, o); }))
        return *this;
    ops.push_back(op::StrokeArc { alpha, strokeFields(), cx, cy, r, start, end });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    // Both angles go through fillArcAngle before the conversion, which the stroke does not do, so
    // a fill and its outline can hold different angles for the same arguments.
    double start = radians(fillArcAngle(startDegrees)), end = radians(fillArcAngle(endDegrees));
    if (recordRoughFill(seed, false,
            [&](const RoughOptions& o) { return generator.arc(cx, cy, 2 * r, 2 * r, start, end, true, o); }))
        return *this;
    ops.push_back(op::FillArc { alpha, resolveColor(fillSource()), fillStyle, cx, cy, r, start, end });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::arc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    fillArc(cx, cy, r, startDegrees, endDegrees, seed);
    return strokeArc(cx, cy, r, startDegrees, endDegrees, seed);
}

MemoCanvas& MemoCanvas::strokePath(const PathItems& items, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    // One path text serves both ways: the generator reads it for a rough figure, and otherwise it
    // is parsed into the Path2D that draw uses.
    std::string text = pathItemsToSvgPath(items);
    if (recordRoughStroke(seed, true, false, [&](const RoughOptions& o) { return generator.path(text, o); }))
        return *this;
    // draw strokes the parsed path alone; the items stay in the op beside it, and bytes counts
    // both.
    ops.push_back(op::StrokePath { alpha, strokeFields(), items, std::make_shared<const Path2D>(text) });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillPath(const PathItems& items, double seed)
{
    std::string text = pathItemsToSvgPath(items);
    if (recordRoughFill(seed, true, [&](const RoughOptions& o) { return generator.path(text, o); }))
        return *this;
    ops.push_back(op::FillPath {
        alpha, resolveColor(fillSource()), fillStyle, items, std::make_shared<const Path2D>(text) });
    noteColor(fillSource());
    return *this;
}

MemoCanvas& MemoCanvas::path(const PathItems& items, double seed)
{
    fillPath(items, seed);
    return strokePath(items, seed);
}

// Computes the outline of a pressure-like stroke and records it as a shape to fill. Roughness and
// the dash pattern play no part, and the width is already worked into the outline.
MemoCanvas& MemoCanvas::strokeFreehand(
    const Path& points, double thinning, double startTaper, double endTaper)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    double length = geometry::pathLength(points);
    FreehandOptions options;
    options.size = strokeWidth;
    options.thinning = thinning;
    // Tapers are given as a share of the line's length: 0.25 on a line of 200 tapers over 50. A
    // share of zero or less leaves the option at its default.
    if (startTaper > 0)
        options.taperStart = length * startTaper;
    if (endTaper > 0)
        options.taperEnd = length * endTaper;
    std::string pathData = coords::getSvgPathFromStroke(getStrokeOutline(points, options));
    ops.push_back(op::StrokeFreehand {
        alpha, Atom(resolveColor(strokeColor)), std::make_shared<const Path2D>(pathData) });
    noteColor(strokeColor);
    return *this;
}

MemoCanvas& MemoCanvas::fillText(double x, double y, const std::string& text)
{
    op::FillText o { alpha, resolveColor(fontColor), font, x, y, text };
    // Measured once here, not at every paint; layout has mostly measured it already.
    if (canvas && canvas->context && !text.empty()) {
        // Also leaves the bound canvas set to this font, as textMetric does not put the earlier
        // one back.
        const TextMetric m = textMetric(text);
        // The measures are kept only if the context really took on this font. Otherwise they could
        // belong to another font, and the op stays as it was built.
        if (canvas->context->font() == font) {
            o.width = m.width;
            o.ascent = m.ascent;
            o.descent = m.descent;
        }
    }
    ops.push_back(std::move(o));
    noteColor(fontColor);
    return *this;
}

MemoCanvas& MemoCanvas::drawImage(
    std::shared_ptr<const CanvasImage> image, double x, double y, double w, double h, const Radii& radius)
{
    // Recorded whether or not the picture has loaded, since draw checks that at each replay. The
    // shared pointer keeps it alive, and there is no colour to note.
    ops.push_back(op::DrawImage { alpha, std::move(image), x, y, w, h, radiiOf(radius) });
    return *this;
}

TextMetric MemoCanvas::textMetric(const std::string& text)
{
    // Without a canvas nothing can be measured and the caller gets an empty metric.
    if (!canvas)
        return {};
    canvas->font = font;
    return canvas->textMetric(text);
}

// Replays the ops in order. Colours were fixed at recording, apart from the transparent one used
// under pictures, which comes from the target. The target needs a context, and its style is left
// as the last steps set it.
void MemoCanvas::draw(Canvas& target) const
{
    Context2D& c = *target.context;
    // Both helpers end with beginPath, so the shape traced next does not join the one before it.
    auto stroke = [&c](double alpha, const op::Stroke& s) {
        c.setStrokeStyle(s.strokeColor);
        c.setLineWidth(s.strokeWidth);
        c.setLineDash(s.strokeLineDash);
        c.setGlobalAlpha(alpha);
        c.beginPath();
    };
    auto fill = [&c](double alpha, const std::string& color) {
        c.setFillStyle(color);
        c.setGlobalAlpha(alpha);
        c.beginPath();
    };
    const std::string transparent = target.resolveColor(std::string(Color::TRANSPARENT));
    // A long text records thousands of lines, most of them beyond what this paint can
    // reach: those measured are tested here, by the block where blocks are made, and
    // left out in one note.
    std::optional<QRectF> reach;
    // The reach is in user coordinates and so depends on the transform and clip. It is asked for
    // again after any step other than text; a run of texts shares one answer.
    bool reachStale = true;
    QRectF leftOut;
    auto noteLeftOut = [&] {
        // A null rectangle means that nothing was left out since the last note, and no note is
        // made.
        if (!leftOut.isNull())
            c.noteTextOutOfReach(leftOut);
        leftOut = QRectF();
    };
    // Found when a text needs it: most recordings hold none.
    auto hasReach = [&] {
        if (reachStale) {
            reach = c.reachInUser();
            reachStale = false;
        }
        return reach.has_value();
    };
    // Whether paintText would leave o unpainted for lying out of view, with box as its
    // extent; noted is what it would count as painted, o's font and colour in force.
    auto leftUnpainted = [&](const op::FillText& o, const QRectF& box, const QRectF& noted) {
        // reach is dereferenced without a test, so callers must have had true from hasReach first.
        if (box.intersects(*reach))
            return false;
        // Colour and font are set although nothing is painted, so that the context ends up as it
        // would after painting the text.
        c.setFillStyle(o.fontColor.str());
        c.setFont(o.font.str());
        // If the context did not take the font, the text goes the ordinary way rather than being
        // judged by measures of a font that is not in force.
        if (c.font() != o.font.str())
            return false;
        // A text with no font size or a fully transparent colour is still skipped, but does not
        // count as something painted out of view.
        if (c.state().font.sizePx > 0 && c.state().fillColor.alpha() > 0)
            leftOut |= noted;
        return true;
    };
    auto outOfReach = [&](const op::FillText& o) {
        const std::optional<QRectF> box = measuredBox(o);
        if (!box || !hasReach())
            return false;
        // One text height of margin all round allows for glyphs that reach past their measured
        // box; makeTextBlocks uses the same margins. A box 16 high must stay more than 16 away
        // from the reach to be skipped.
        const double h = box->height();
        return leftUnpainted(o, box->adjusted(-h, -h, h, h),
            o.text.empty() ? QRectF() : box->adjusted(-h / 2, -h / 2, h / 2, h / 2));
    };
    const TextBlock* block = nullptr;
    const TextBlock* blocksEnd = nullptr;
    // Blocks are used only when they were made for this number of ops. recolor keeps the number
    // and the grouping, so they remain usable after it.
    if (const TextBlocks* made = textBlocks_.blocks.get(); made && made->steps == ops.size()) {
        block = made->blocks.data();
        blocksEnd = block + made->blocks.size();
    }
    for (size_t i = 0; i < ops.size(); ++i) {
        const DrawOp& drawOp = ops[i];
        c.setLineCap("round");
        c.setLineJoin("round");
        // Moves past blocks that began earlier. If a block was in reach, its remaining steps are
        // then tested one at a time.
        while (block != blocksEnd && block->first < i)
            ++block;
        // The block's first text stands for all of them, as they share font and colour. hasReach
        // comes before leftUnpainted, which reads reach.
        if (block != blocksEnd && block->first == i && hasReach()
            && leftUnpainted(std::get<op::FillText>(drawOp), block->reach, block->noted)) {
            // The loop's own increment moves to end: a block over steps 10 to 73 has end 74, so i
            // becomes 73 and the next step is 74.
            i = block->end - 1;
            continue;
        }
        if (const auto* text = std::get_if<op::FillText>(&drawOp); text && outOfReach(*text))
            continue;
        // Noted under the transform the texts were left out in.
        noteLeftOut();
        std::visit(Overloaded {
                       [&](const op::Line& o) {
                           // Not closed: a closed segment would be traced there and
                           // back, doubling its dashes.
                           stroke(o.alpha, o.stroke);
                           c.moveTo(o.x1, o.y1);
                           c.lineTo(o.x2, o.y2);
                           c.stroke();
                       },
                       [&](const op::StrokeRect& o) {
                           stroke(o.alpha, o.stroke);
                           plain::rect(c, o.x, o.y, o.w, o.h);
                           c.stroke();
                       },
                       [&](const op::FillRect& o) {
                           fill(o.alpha, o.fillColor);
                           c.fillRect(o.x, o.y, o.w, o.h);
                       },
                       [&](const op::StrokeRoundRect& o) {
                           stroke(o.alpha, o.stroke);
                           plain::roundRect(c, o.x, o.y, o.w, o.h,
                               Radii(o.radius[0], o.radius[1], o.radius[2], o.radius[3]));
                           c.stroke();
                       },
                       [&](const op::FillRoundRect& o) {
                           fill(o.alpha, o.fillColor);
                           plain::roundRect(c, o.x, o.y, o.w, o.h,
                               Radii(o.radius[0], o.radius[1], o.radius[2], o.radius[3]));
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokeEllipse& o) {
                           stroke(o.alpha, o.stroke);
                           plain::ellipse(c, o.x, o.y, o.w, o.h);
                           c.stroke();
                       },
                       [&](const op::FillEllipse& o) {
                           fill(o.alpha, o.fillColor);
                           plain::ellipse(c, o.x, o.y, o.w, o.h);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::Polyline& o) {
                           stroke(o.alpha, o.stroke);
                           plain::polyline(c, o.path);
                           c.stroke();
                       },
                       [&](const op::StrokeCurve& o) {
                           stroke(o.alpha, o.stroke);
                           plain::curve(c, o.path, false);
                           c.stroke();
                       },
                       [&](const op::FillCurve& o) {
                           fill(o.alpha, o.fillColor);
                           plain::curve(c, o.path, true);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokePolygon& o) {
                           stroke(o.alpha, o.stroke);
                           // The outline passes true and the fill below passes false, the opposite
                           // of the two curve handlers, so the flags are not interchangeable
                           // between them.
                           plain::polygon(c, o.path, true);
                           c.stroke();
                       },
                       [&](const op::FillPolygon& o) {
                           fill(o.alpha, o.fillColor);
                           plain::polygon(c, o.path, false);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokeArc& o) {
                           stroke(o.alpha, o.stroke);
                           plain::arc(c, o.x, o.y, o.r, o.startAngle, o.endAngle);
                           c.stroke();
                       },
                       [&](const op::FillArc& o) {
                           fill(o.alpha, o.fillColor);
                           plain::arc(c, o.x, o.y, o.r, o.startAngle, o.endAngle);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokePath& o) {
                           stroke(o.alpha, o.stroke);
                           c.stroke(*o.path2d);
                       },
                       [&](const op::FillPath& o) {
                           fill(o.alpha, o.fillColor);
                           c.fill(*o.path2d, FillRule::NonZero);
                       },
                       [&](const op::StrokeFreehand& o) {
                           // The outline already has the stroke's width in its shape, so it is
                           // filled, with the stroke colour.
                           fill(o.alpha, o.strokeColor);
                           c.fill(*o.path2d, FillRule::NonZero);
                       },
                       [&](const op::FillText& o) {
                           fill(o.alpha, o.fontColor);
                           c.setFont(o.font);
                           // A measured text hands over its stored measures together with the font
                           // they belong to; a negative width means there are none to give.
                           if (o.width >= 0)
                               c.fillText(o.text, o.x, o.y, { &o.font.str(), o.width, o.ascent, o.descent });
                           else
                               c.fillText(o.text, o.x, o.y);
                       },
                       [&](const op::DrawImage& o) {
                           // Set before the save below, so this alpha outlasts the restore. It is
                           // also set when the picture is missing or not yet complete and nothing
                           // is drawn.
                           c.setGlobalAlpha(o.alpha);
                           if (!o.image || !o.image->isComplete())
                               return;
                           // The clip is bracketed so that later ops stay unclipped.
                           c.save();
                           c.setStrokeStyle(transparent);
                           c.setFillStyle(transparent);
                           c.setLineDash({});
                           c.beginPath();
                           // One rounded path serves twice: it is filled with the transparent
                           // colour and then becomes the clip that trims the picture's corners.
                           plain::roundRect(c, o.x, o.y, o.w, o.h,
                               Radii(o.radius[0], o.radius[1], o.radius[2], o.radius[3]));
                           c.closePath();
                           c.fill(FillRule::NonZero);
                           c.clip(FillRule::NonZero);
                           c.drawImage(*o.image, o.x, o.y, o.w, o.h);
                           c.restore();
                       },
                       [&](const op::Rough& o) {
                           c.setGlobalAlpha(o.alpha);
                           if (o.figure)
                               drawRoughFigure(c, *o.figure);
                       },
                   },
            drawOp);
        // A step other than text may change the transform or the clip.
        if (!std::holds_alternative<op::FillText>(drawOp))
            reachStale = true;
    }
    // Texts left out at the very end have no later painted step to report them, so they are noted
    // here.
    noteLeftOut();
}

} // namespace brivo
