/*
 * Lays out a rich-text tree into lines and runs with sizes, and estimates an outer bound for a
 * text without measuring it. layoutNode recurses: paragraphs go to ParagraphLayout, containers lay
 * out their children and placeChild sums them, and measureLaidOut turns the root into the final
 * measure. One LayoutContext carries the font metrics and cached font texts through a pass; the
 * metrics hold a current font, so it has to be set before text is measured. measureTextInPieces
 * spreads the blocks of a long document over threads and places them in order afterwards.
 * Separately, countText or countWrittenText gathers totals from which textBound computes its
 * rectangle.
 */
#include "engine/render/text/TextLayout.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/WorkerPool.h"
#include "engine/render/text/RichText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

namespace brivo::textLayout {

namespace {

const std::string& stringField(const Json& object, const char* key)
{
    static const std::string none;
    if (!object.is_object())
        return none;
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

// Treats a JSON null like a missing key, so callers test one pointer for both.
const Json* field(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it != object.end() && !it->is_null() ? &*it : nullptr;
}

// A mark attribute counts as set when it is neither null nor the empty text.
const Json* setAttr(const Json* attrs, const char* key)
{
    const Json* value = attrs ? field(*attrs, key) : nullptr;
    if (value && value->is_string() && value->get_ref<const std::string&>().empty())
        return nullptr;
    return value;
}

// Font weights may be stored as text or as a number; both become text here so that they compare
// with the base weight, which is also kept as text.
std::string cssText(const Json& value)
{
    return value.is_string() ? value.get<std::string>()
        : value.is_number()  ? jsNumberText(value.get<double>())
                             : "";
}

bool hasMark(const Json& marks, const char* type)
{
    if (!marks.is_array())
        return false;
    return std::any_of(
        marks.begin(), marks.end(), [&](const Json& m) { return stringField(m, "type") == type; });
}

int countBlanks(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), ' '));
}

// What one layout reads throughout: the shape's font and its text are made once, not for
// every run of a long text.
struct LayoutContext {
    LayoutContext(
        FontMetrics& metrics, const TextShape& shape, bool wordWrap, double indentEm, bool checkFonts = false)
        : metrics(metrics)
        , shape(shape)
        , wordWrap(wordWrap)
        , indentEm(indentEm)
        , base(shape.font())
        , baseCss(toCssFont(base))
        , checkFonts(checkFonts)
    {
        // cssOf returns baseCss without asking the metrics about it, so the base font is checked
        // here, once.
        if (checkFonts)
            fontsTaken = metrics.takesFont(baseCss);
    }

    // Keeps the address, not a copy, so css has to outlive the context's use of it. The callers
    // pass baseCss or lastCss, both members of this context.
    void setFont(const std::string& css)
    {
        metrics.setFont(css);
        fontSet = &css;
    }

    // The font text of a run's font: runs mostly repeat the one before.
    const std::string& cssOf(const FontSettings& font)
    {
        // Colour is not compared because toCssFont does not write it: runs that differ just in
        // colour share one font text.
        if (font.fontSize == base.fontSize && font.fontFamily == base.fontFamily
            && font.fontWeight == base.fontWeight && font.fontStyle == base.fontStyle)
            return baseCss;
        // lastSet covers the first call, when a default last could equal the font although lastCss
        // has not been made. The returned reference keeps its place, but its text changes with the
        // next different font.
        if (!lastSet || font.fontSize != last.fontSize || font.fontFamily != last.fontFamily
            || font.fontWeight != last.fontWeight || font.fontStyle != last.fontStyle) {
            last = font;
            lastCss = toCssFont(font);
            lastSet = true;
            if (checkFonts)
                fontsTaken = fontsTaken && metrics.takesFont(lastCss);
        }
        return lastCss;
    }

    FontMetrics& metrics;
    const TextShape& shape;
    bool wordWrap;
    double indentEm;
    // Declared before baseCss, whose initialiser reads it; members are initialised in the order of
    // declaration.
    FontSettings base;
    std::string baseCss;
    FontSettings last;
    std::string lastCss;
    bool lastSet = false;
    // A font the metrics refuse measures in the font set before it, which only a layout
    // from the document's start knows.
    bool checkFonts;
    // Once false it stays false for the life of the context, since a refused font makes later
    // measurements depend on what came before.
    bool fontsTaken = true;
    const std::string* fontSet = nullptr; // the last font given to the metrics
};

// Builds the lines of one paragraph. Call addText and addHardBreak in document order, then finish
// once. m_run is the open run, m_line the open line, and m_w, m_h, m_a, m_d and m_pieces describe
// what the open line holds so far; closeLine resets them. Pieces are measured singly to find the
// breaks, while a finished run is measured again as a whole.
class ParagraphLayout {
public:
    ParagraphLayout(LayoutContext& context, double width, PreprocessedTextNode& out)
        : m_context(context)
        , m_metrics(context.metrics)
        , m_shape(context.shape)
        , m_wordWrap(context.wordWrap)
        , m_width(width)
        , m_out(out)
    {
        // Read from the output node, so its attrs have to be filled before this object is made, as
        // layoutNode does.
        const Json* align = m_out.attrs.is_object() ? field(m_out.attrs, "textAlign") : nullptr;
        m_align = align && align->is_string() ? align->get<std::string>() : "left";
    }

    // Adds one text node as one run, or as several when it wraps. The metrics are shared with
    // earlier runs, so the font is set before anything is measured, and it stays set until
    // closeRun has measured the last part.
    void addText(const Json& node)
    {
        const std::string& text = stringField(node, "text");
        if (text.empty())
            return;
        FontSettings font = getTextNodeFont(node, m_context.base);
        m_context.setFont(m_context.cssOf(font));
        double spaceWidth = m_metrics.textMetric(" ").width;
        auto marksIt = node.find("marks");
        Json marks = marksIt != node.end() ? *marksIt : Json();
        startRun(font, marks, spaceWidth);
        // A run takes its text at once, not doubling through its pieces; a wrapped one takes
        // no more than a line holds.
        m_run.text.reserve(std::min(text.size(), size_t(256)));
        for (const std::string& piece : splitWords(text)) {
            TextMetric m = m_metrics.textMetric(piece);
            // A piece wider than the box starts no empty line of its own.
            if (m_wordWrap && m_pieces > 0 && m_w + m.width > m_width) {
                // With a width of 100, 80 used and a piece of 30, the sum of 110 exceeds the
                // width, so the piece opens a new line and m_w becomes 30. The run has to close
                // before the line, or its text would land on the next one. If the very first piece
                // of a node does not fit, closeRun finds an empty run and adds nothing.
                closeRun();
                closeLine(false);
                startRun(font, marks, spaceWidth);
                m_run.text.reserve(std::min(text.size(), size_t(256)));
            }
            m_run.text += piece;
            m_run._spaces += countBlanks(piece);
            m_w += m.width;
            // The line height follows from the font size, not from the measured height, so the
            // tallest run sets it: sizes 10 and 20 with a factor of 1.5 give 30.
            m_h = std::max(m_h, font.fontSize * m_shape.lineHeight);
            m_a = std::max(m_a, m.ascent);
            m_d = std::max(m_d, m.descent);
            ++m_pieces;
        }
        closeRun();
    }

    void addHardBreak() { closeLine(true); }

    void finish()
    {
        // After a closing hard break nothing is open, so no further line is added.
        if (m_w > 0 || !m_line.content.empty())
            closeLine(false);
        double em = m_shape.fontSize;
        // The paragraph is at least one line of the shape's font high, even without any text. With
        // a size of 20, a factor of 1.25 and spacing 0.5, an empty paragraph takes 25 + 10 = 35.
        // The spacing of the document's last child is taken off again in placeChild.
        m_out._height = std::max(m_out._height, em * m_shape.lineHeight) + m_shape.paragraphSpacing * em;
        if (!m_out.lines.empty())
            m_out.lines.back()._last = true;
    }

private:
    // Every field set here, not from a new run: a long text starts a run per line,
    // and a new run builds a default font only for it to be overwritten.
    void startRun(const FontSettings& font, const Json& marks, double spaceWidth)
    {
        m_run.text.clear();
        m_run.marks = marks;
        m_run.font = font;
        m_run.underline = hasMark(marks, "underline");
        m_run.strike = hasMark(marks, "strike");
        m_run._width = m_run._height = m_run._ascent = m_run._descent = 0;
        m_run._spaces = 0;
        m_run._spaceWidth = spaceWidth;
        m_run._gap = 0;
    }

    // Measures the run in whatever font the metrics hold, so it has to come before the next
    // setFont. An empty run is dropped.
    void closeRun()
    {
        if (m_run.text.empty())
            return;
        TextMetric m = m_metrics.textMetric(m_run.text);
        m_run._width = m.width;
        m_run._height = m.height;
        m_run._ascent = m.ascent;
        m_run._descent = m.descent;
        m_line.content.push_back(std::move(m_run));
        // A moved-from string has no specified content; clearing it lets a second closeRun see an
        // empty run.
        m_run.text.clear();
    }

    // Moves the open line into the output and starts a fresh one. last is true for a hard break
    // and false for a wrap; finish later marks the paragraph's final line as well.
    void closeLine(bool last)
    {
        PreprocessedLine& line = m_line;
        if (last && line.content.empty() && m_pieces == 0) {
            // An empty line between hard breaks keeps one line of the shape's font.
            m_context.setFont(m_context.baseCss);
            TextMetric m = m_metrics.textMetric("");
            m_h = m_shape.fontSize * m_shape.lineHeight;
            m_a = m.ascent;
            m_d = m.descent;
        }
        line._width = m_w;
        line._height = m_h;
        line._ascent = m_a;
        line._descent = m_d;
        line._align = m_align;
        // Shares the free width among the runs in proportion to their blanks. With a gap of 30 and
        // two runs holding 2 and 1 blanks of width 5, the sum is 15 and the runs get 20 and 10.
        if (m_align == "justify" && !line.content.empty()) {
            // A line wider than the box is not squeezed: runs would overlap.
            double gap = std::max(0.0, m_width - m_w);
            PreprocessedRun& lastRun = line.content.back();
            // The blank that the break left at the line's end is not stretched, so it is removed
            // before the blanks are summed.
            std::string trimmed = trimWhiteSpaceEnd(lastRun.text);
            if (trimmed.size() != lastRun.text.size()) {
                lastRun.text = trimmed;
                lastRun._spaces = std::max(0, lastRun._spaces - 1);
            }
            double spaceSum = 0;
            for (const PreprocessedRun& run : line.content)
                spaceSum += run._spaces * run._spaceWidth;
            line._gap = gap;
            line._spaceSum = spaceSum;
            // A line without blanks has nothing to stretch, and the test also keeps the division
            // below from dividing by zero.
            if (spaceSum > 0)
                for (PreprocessedRun& run : line.content)
                    run._gap = gap * run._spaces * run._spaceWidth / spaceSum;
        }
        line._last = last;
        m_out._height += m_h;
        // _width is at least the width given, while _minWidth is the widest line alone. A line of
        // 40 in a box of 100 gives 100 and 40.
        m_out._width = std::max({ m_out._width, m_w, m_width });
        m_out._minWidth = std::max(m_out._minWidth, m_w);
        // The sums are read above and reset below, so the move has to stand between them; the new
        // PreprocessedLine replaces the moved-from one.
        m_out.lines.push_back(std::move(line));
        m_line = PreprocessedLine();
        m_w = m_h = m_a = m_d = 0;
        m_pieces = 0;
    }

    LayoutContext& m_context;
    FontMetrics& m_metrics;
    const TextShape& m_shape;
    bool m_wordWrap;
    double m_width;
    PreprocessedTextNode& m_out;
    std::string m_align;
    PreprocessedLine m_line;
    PreprocessedRun m_run;
    double m_w = 0, m_h = 0, m_a = 0, m_d = 0;
    int m_pieces = 0;
};

void layoutParagraph(LayoutContext& context, const Json& node, double width, PreprocessedTextNode& out)
{
    ParagraphLayout layout(context, width, out);
    const Json* content = field(node, "content");
    if (content && content->is_array()) {
        for (const Json& child : *content) {
            // Children of other types are passed over and take no room.
            const std::string& type = stringField(child, "type");
            if (type == "text")
                layout.addText(child);
            else if (type == "hardBreak")
                layout.addHardBreak();
        }
    }
    layout.finish();
}

double listStart(const PreprocessedTextNode& list)
{
    const Json* start = field(list.attrs, "start");
    return start && start->is_number() ? start->get<double>() : 1;
}

PreprocessedTextNode layoutNode(LayoutContext& context, const Json& node, double width);

// A child laid out takes its place in its container: numbered, indented, summed.
void placeChild(const TextShape& shape, double indent, size_t i, size_t count, double start,
    PreprocessedTextNode&& child, PreprocessedTextNode& out)
{
    if (out.type == "bulletList") {
        child._list = "bullet";
    } else if (out.type == "orderedList") {
        child._list = "ordered";
        // A list starting at 3 numbers its second child 1 + 3 = 4.
        child._order = static_cast<double>(i) + start;
    }
    // finish adds spacing after each paragraph, but nothing follows the last child of the
    // document, so one spacing is taken off there.
    if (out.type == "doc" && i + 1 == count)
        child._height -= shape.paragraphSpacing * shape.fontSize;
    if (out.type == "listItem") {
        // The child was laid out in the width less the indent, so the indent is added back: a
        // width of 200 with an indent of 30 lays out at 170 and reports 200.
        child._width += indent;
        child._minWidth += indent;
    }
    out._height += child._height;
    out._width = std::max(out._width, child._width);
    out._minWidth = std::max(out._minWidth, child._minWidth);
    out.content.push_back(std::move(child));
}

// Measured in the shape's font size, so the items of a text share one indent whatever fonts their
// runs use.
double containerIndent(const LayoutContext& context, const PreprocessedTextNode& out)
{
    return out.type == "listItem" ? context.indentEm * context.shape.fontSize : 0;
}

void layoutContainer(LayoutContext& context, const Json& node, double width, PreprocessedTextNode& out)
{
    double indent = containerIndent(context, out);
    // The narrowed width is passed on, so nested list items lose one indent per level.
    double childWidth = width - indent;
    const Json* content = field(node, "content");
    if (!content || !content->is_array())
        return;
    size_t count = content->size();
    double start = out.type == "orderedList" ? listStart(out) : 1;
    out.content.reserve(count);
    for (size_t i = 0; i < count; ++i)
        placeChild(
            context.shape, indent, i, count, start, layoutNode(context, (*content)[i], childWidth), out);
}

// Type and attributes are filled in first because the paragraph and container code read them from
// out. A node that is neither kind is kept whole in untouched, with no lines or children made for
// it.
PreprocessedTextNode layoutNode(LayoutContext& context, const Json& node, double width)
{
    PreprocessedTextNode out;
    out.type = stringField(node, "type");
    if (const Json* attrs = field(node, "attrs"))
        out.attrs = *attrs;
    if (out.isParagraph())
        layoutParagraph(context, node, width, out);
    else if (out.isContainer())
        layoutContainer(context, node, width, out);
    else
        out.untouched = node;
    return out;
}

} // namespace

FontSettings TextShape::font() const
{
    return { fontFamily, fontSize, fontColor, jsNumberText(fontWeight), fontStyle };
}

bool PreprocessedTextNode::isContainer() const
{
    return type == "doc" || type == "bulletList" || type == "orderedList" || type == "listItem";
}

// Gives for example: italic 700 16px "Serif". The quotes keep a family name with blanks together.
// This text is what the metrics receive as the font, and LayoutContext caches it.
std::string toCssFont(const FontSettings& font)
{
    return font.fontStyle + " " + font.fontWeight + " " + jsNumberText(font.fontSize) + "px \""
        + font.fontFamily + "\"";
}

// Marks apply in order, so a later one wins: bold followed by a textStyle of weight 300 gives 300,
// and the other way round gives 700. A textStyle without family, size or colour puts these back to
// the base.
FontSettings getTextNodeFont(const Json& node, const FontSettings& base)
{
    const Json* marks = field(node, "marks");
    if (!marks || !marks->is_array())
        return base;
    FontSettings font = base;
    for (const Json& mark : *marks) {
        const std::string& type = stringField(mark, "type");
        if (type == "textStyle") {
            const Json* attrs = field(mark, "attrs");
            const Json* family = setAttr(attrs, "fontFamily");
            const Json* size = setAttr(attrs, "fontSize");
            const Json* color = setAttr(attrs, "color");
            const Json* weight = setAttr(attrs, "fontWeight");
            font.fontFamily = family && family->is_string() ? family->get<std::string>() : base.fontFamily;
            font.fontSize = size ? stripUnit(*size) : base.fontSize;
            font.fontColor = color && color->is_string() ? color->get<std::string>() : base.fontColor;
            // Unlike the fields above, an absent weight leaves the font alone, so a bold mark
            // before this one survives.
            if (weight)
                font.fontWeight = cssText(*weight);
        } else if (type == "bold") {
            font.fontWeight = "700";
        } else if (type == "italic") {
            font.fontStyle = "italic";
        }
    }
    return font;
}

// One context serves the whole tree, so the font cache and the current font carry over from one
// paragraph to the next.
PreprocessedTextNode preprocessTextNode(FontMetrics& metrics, const Json& node, const TextShape& shape,
    bool wordWrap, double width, double indentEm)
{
    LayoutContext context(metrics, shape, wordWrap, indentEm);
    return layoutNode(context, node, width);
}

namespace {

// The measure of a laid-out document.
TextMeasure measureLaidOut(const TextShape& shape, PreprocessedTextNode&& doc)
{
    TextMeasure result;
    result.preprocessedDoc = std::move(doc);
    const PreprocessedTextNode& root = result.preprocessedDoc;

    double lastHeight = 0, k = 0;
    // Follows the last child downwards to the line at the bottom of the document. If the path ends
    // in a node without lines or children, that node's own height counts and k stays 0.
    const PreprocessedTextNode* node = &root;
    while (true) {
        if (node->isParagraph() && !node->lines.empty()) {
            const PreprocessedLine& line = node->lines.back();
            lastHeight = line._height;
            k = line._ascent + line._descent;
            break;
        }
        if (node->content.empty()) {
            lastHeight = node->_height;
            break;
        }
        node = &node->content.back();
    }
    // When ascent and descent together exceed the line's height, the text sticks out by half the
    // difference below. A height of 20 with k = 24 counts as 22; with k = 16 the formula gives 18
    // and the 20 stands.
    double counted = std::max(lastHeight, k + (lastHeight - k) / 2);
    result.height = root._height - lastHeight + counted;
    result.width = root._width;
    result.minWidth = root._minWidth;
    result.lineHeight = shape.fontSize * shape.lineHeight;
    return result;
}

// Below this many blocks, waking other threads costs about what they save.
constexpr size_t kMinBlocksInPieces = 512;
constexpr size_t kBlocksAPiece = 128;

// The threads that lay out pieces besides the asking one; none on one core. Never destroyed:
// its threads wait for work until the process ends.
WorkerPool* layoutWorkers()
{
    static WorkerPool* const pool = []() -> WorkerPool* {
        // hardware_concurrency may return 0 when the count is unknown, which is handled like a
        // single core. One thread is left out of the pool because the asking thread works too.
        const unsigned threads = std::min(std::thread::hardware_concurrency(), 8u);
        return threads < 2 ? nullptr : new WorkerPool(threads - 1);
    }();
    return pool;
}

} // namespace

TextMeasure measureText(FontMetrics& metrics, const TextShape& shape, const Json& doc)
{
    return measureLaidOut(
        shape, preprocessTextNode(metrics, doc, shape, shape.wordWrap, shape.innerWidth, kListIndentEm));
}

// Gives what measureText gives, and falls back to it for a short document, a single core, metrics
// that cannot be made or a refused font. makeMetrics has to bear being called from several threads
// at once.
TextMeasure measureTextInPieces(FontMetrics& metrics,
    const std::function<std::unique_ptr<FontMetrics>()>& makeMetrics, const TextShape& shape, const Json& doc)
{
    const Json* content = stringField(doc, "type") == "doc" ? field(doc, "content") : nullptr;
    WorkerPool* pool = layoutWorkers();
    if (!pool || !content || !content->is_array() || content->size() < kMinBlocksInPieces)
        return measureText(metrics, shape, doc);
    // This thread measures with metrics of its own too, so that the caller's are left as
    // they came for a layout in one go, or as one leaves them.
    std::unique_ptr<FontMetrics> mine;
    try {
        mine = makeMetrics();
    } catch (...) { }
    if (!mine)
        return measureText(metrics, shape, doc);

    // Each block lays out alone at the document's width; only placing them one below the
    // other, done here in order, ties them together.
    const size_t count = content->size();
    // Rounded up so that the rest gets a piece: 600 blocks make 727 / 128 = 5 pieces, the last
    // with 88 blocks.
    const size_t pieces = (count + kBlocksAPiece - 1) / kBlocksAPiece;
    // Sized in advance and written without a lock: a piece is claimed by one thread, which writes
    // just the slots of that piece.
    std::vector<PreprocessedTextNode> blocks(count);
    std::vector<std::exception_ptr> failures(pieces);
    std::vector<std::string> lastFonts(pieces);
    // Bytes instead of vector<bool>, whose packed bits would make threads write to the same memory
    // for neighbouring pieces.
    std::vector<char> setsFont(pieces, 0);
    std::atomic<size_t> next { 0 };
    std::atomic<bool> refused { false };
    const auto work = [&](FontMetrics& own) {
        LayoutContext context(own, shape, shape.wordWrap, kListIndentEm, true);
        // The counter just hands out distinct numbers, so relaxed order is enough. A thread that
        // meets a refused font stops, perhaps with its claimed piece undone; refused then discards
        // the whole attempt.
        for (size_t j; (j = next.fetch_add(1, std::memory_order_relaxed)) < pieces && context.fontsTaken;) {
            // Cleared so that it tells afterwards whether this piece set a font at all; one made
            // of empty paragraphs does not.
            context.fontSet = nullptr;
            try {
                for (size_t i = j * kBlocksAPiece; i < std::min(count, (j + 1) * kBlocksAPiece); ++i)
                    blocks[i] = layoutNode(context, (*content)[i], shape.innerWidth);
                if (context.fontSet) {
                    lastFonts[j] = *context.fontSet;
                    setsFont[j] = 1;
                }
            } catch (...) {
                // Kept by piece instead of thrown on the worker, so that the asking thread can
                // raise it after the work has ended.
                failures[j] = std::current_exception();
            }
        }
        if (!context.fontsTaken)
            refused = true;
    };
    {
        WorkerPool::Group group(*pool);
        // The asking thread takes pieces as well, so 5 pieces need at most 4 helpers.
        const size_t helpers = std::min<size_t>(pool->maxThreads(), pieces - 1);
        for (size_t t = 0; t < helpers; ++t)
            group.start([&] {
                // Made on the worker: Qt's fonts keep their caches per thread.
                std::unique_ptr<FontMetrics> own;
                try {
                    own = makeMetrics();
                } catch (...) { }
                // A worker without metrics takes no piece; the others, at the least the asking
                // thread, work through the rest.
                if (own)
                    work(*own);
            });
        // The results are read right after this block, so the code relies on the group's end
        // waiting for its tasks.
        work(*mine);
    }
    // Tested before the failures: the layout in one go measures a refused font in the one set
    // before it, and raises any error itself.
    if (refused)
        return measureText(metrics, shape, doc);
    // Goes through the pieces in document order, so the earliest failure is the one raised,
    // whichever thread met it first.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    // Searches backwards for the last font set in document order and leaves the caller's metrics
    // with it, as a layout in one go would.
    for (size_t j = pieces; j-- > 0;)
        if (setsFont[j]) {
            metrics.setFont(lastFonts[j]);
            break;
        }

    // Repeats what layoutNode and layoutContainer do for a document, with no indent and numbering
    // from 1. A change to either has to be made here too, or long documents would measure
    // differently from short ones.
    PreprocessedTextNode root;
    root.type = "doc";
    if (const Json* attrs = field(doc, "attrs"))
        root.attrs = *attrs;
    root.content.reserve(count);
    for (size_t i = 0; i < count; ++i)
        placeChild(shape, 0, i, count, 1, std::move(blocks[i]), root);
    return measureLaidOut(shape, std::move(root));
}

namespace {

// Bytes of a run and the pieces splitWords cuts it into. Written text counts
// its escapes as they are written, longer than the bytes they stand for.
void countRun(std::string_view text, bool written, TextCounts& counts)
{
    counts.bytes += double(text.size());
    double piece = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        bool cut = text[i] == ' ' || text[i] == '-';
        if (written && text[i] == '\\') {
            length = text.compare(i + 1, 1, "u") == 0 ? 6 : 2;
            // The start is clamped because substr throws when it lies past the end, as after a
            // lone backslash.
            const std::string_view code = text.substr(std::min(i + 2, text.size()), 4);
            cut = length == 6 && (code == "0020" || code == "002d" || code == "002D");
        }
        piece += double(length);
        i += length;
        // Closes a piece at a cut or at the end of the text, but just once if both fall together:
        // "a-b c" counts 3 pieces, the longest of 2 bytes.
        if (cut || i >= text.size()) {
            counts.pieces += 1;
            counts.longestPiece = std::max(counts.longestPiece, piece);
            piece = 0;
        }
    }
}

// depth is passed by value, so the increment at a list item reaches its children but not its
// siblings.
void countNode(const Json& node, double depth, TextCounts& counts)
{
    if (!node.is_object())
        return;
    const std::string& type = stringField(node, "type");
    if (type == "text") {
        countRun(stringField(node, "text"), false, counts);
        const Json* marks = field(node, "marks");
        if (!marks || !marks->is_array())
            return;
        for (const Json& mark : *marks) {
            const Json* attrs = field(mark, "attrs");
            const Json* size = stringField(mark, "type") == "textStyle" ? setAttr(attrs, "fontSize") : nullptr;
            // from_chars also reads "inf" and "nan", which would spoil the bound, so these are
            // left out. An unreadable size gives -1, which does not raise the maximum.
            if (const double px = size ? stripUnit(*size) : 0; std::isfinite(px))
                counts.largestFont = std::max(counts.largestFont, px);
        }
        return;
    }
    if (type == "paragraph" || type == "hardBreak")
        counts.lines += 1;
    if (type == "listItem")
        counts.listDepth = std::max(counts.listDepth, ++depth);
    const Json* content = field(node, "content");
    if (!content || !content->is_array())
        return;
    if (type == "bulletList") {
        counts.markerBytes = std::max(counts.markerBytes, 4.0); // the bullet and a blank
    } else if (type == "orderedList") {
        const Json* attrs = field(node, "attrs");
        const Json* start = attrs ? field(*attrs, "start") : nullptr;
        const double first = start && start->is_number() ? start->get<double>() : 1;
        // A start of 8 with 5 items ends at 12, so the longer end has 2 characters; with the sign
        // and ". " the marker counts 5. A fractional start or a very large end takes 24 characters
        // instead.
        const double last = first + double(content->size()) - 1;
        // Whole numbers between the ends are no longer than the ends, with a sign at most.
        const double digits = first == std::floor(first) && std::abs(last) < 1e15
            ? double(std::max(jsNumberText(first).size(), jsNumberText(last).size())) + 1
            : 24;
        counts.markerBytes = std::max(counts.markerBytes, digits + 2); // ". "
    }
    for (const Json& child : *content)
        countNode(child, depth, counts);
}

} // namespace

TextCounts countText(const Json& doc)
{
    TextCounts counts;
    countNode(doc, 0, counts);
    return counts;
}

// Counts straight from written JSON without parsing it. It tracks no font sizes, list depth or
// markers, so it returns nothing as soon as a font size or a list appears; likewise for an
// unclosed string or an escape in a key or type, where the plain comparisons could miss a name.
std::optional<TextCounts> countWrittenText(std::string_view text)
{
    TextCounts counts;
    std::string_view key; // the key whose value comes next
    for (size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at)) {
        size_t end = at + 1;
        bool escaped = false;
        while (end < text.size() && text[end] != '"') {
            escaped = escaped || text[end] == '\\';
            // Steps over the character after a backslash, so that an escaped quote does not end
            // the string. This can carry end past the text, which the test below takes as
            // unclosed.
            end += text[end] == '\\' ? 2 : 1;
        }
        if (end >= text.size())
            return std::nullopt;
        const std::string_view value = text.substr(at + 1, end - at - 1);
        at = end + 1;
        size_t next = at;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
            ++next;
        // A string followed by a colon is a key; any other is a value belonging to the key before
        // it.
        if (next < text.size() && text[next] == ':') {
            if (escaped || value == "fontSize")
                return std::nullopt;
            key = value;
            continue;
        }
        if (key == "text") {
            countRun(value, true, counts);
        } else if (key == "type") {
            if (escaped || value.ends_with("List") || value == "listItem")
                return std::nullopt;
            if (value == "paragraph" || value == "hardBreak")
                counts.lines += 1;
        }
        // Forgotten after one value, so that further strings in an array are not counted under the
        // same key.
        key = {};
    }
    return counts;
}

// Computes a generous rectangle from the counts alone, taking 1.2 em for the advance of each byte.
// The result depends on the shape's inner box, alignment, wrapping and spacing, and is nothing for
// a text without bytes.
std::optional<Rect> textBound(const TextShape& shape, const TextCounts& counts)
{
    // Written as a negation so that a count that is not a number is turned away too.
    if (!(counts.bytes > 0))
        return std::nullopt;
    // The layout reads what is not a number as no length.
    auto length = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const double size = std::max(length(shape.fontSize), 0.0);
    // The largest font in any mark counts for the whole text, but spacing and indent below use the
    // shape's own size, as the layout does.
    const double em = std::max(size, counts.largestFont);
    const double glyph = 1.2 * em;
    // A line of runs no taller than 2 em stands in a box of lineHeight em at least.
    const double line = std::max(length(shape.lineHeight), 2.0) * em;
    const double spacing = length(shape.paragraphSpacing) * size;
    const double indent = counts.listDepth * kListIndentEm * size;
    // A wrapped line holds pieces up to the width, or one piece wider than it.
    const double widest = glyph * (shape.wordWrap ? counts.longestPiece : counts.bytes);
    // Aligned right or centred, a line wider than the box reaches left by as much.
    const double over = std::max(0.0, widest + indent - shape.innerWidth);
    // With wrapping, any piece might start a line: 2 paragraphs with 5 pieces allow for 7 lines.
    const double lines = counts.lines + (shape.wordWrap ? counts.pieces : 0);
    const double height = lines * (line + std::max(spacing, 0.0));
    // Negative spacing draws later paragraphs up over earlier ones.
    const double drift = lines * std::max(-spacing, 0.0);
    // The estimated block is aligned like the text. In a box 50 high, a height of 70 moves the top
    // by -10 for middle and by -20 for bottom.
    double top = shape.innerTop;
    if (shape.vertAlign == "middle")
        top += (shape.innerHeight - height) / 2;
    else if (shape.vertAlign == "bottom")
        top += shape.innerHeight - height;
    // Ink reaches past advances and line boxes by less than an em.
    const Rect bound { Point { shape.innerLeft - over - glyph * counts.markerBytes - em, top - drift - em },
        Point { shape.innerLeft + shape.innerWidth + over + em, top + height + drift + em } };
    // The shape's inner box is used as it came, and large values can overflow, so the finished
    // corners are checked.
    for (const Point& p : bound) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return std::nullopt;
    }
    return bound;
}

} // namespace brivo::textLayout
