#include "engine/view/CanvasTextLayout.h"

#include "engine/render/CssColor.h"
#include "engine/render/CssFont.h"
#include "engine/render/text/RichText.h"
#include "engine/render/text/TextRender.h"
#include "engine/view/RichTextDocument.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

namespace brivo {

namespace {

// Paints recorded text straight onto a widget, the way the canvas context
// paints it: at the reference size, scaled.
class PainterTextRecorder final : public textLayout::TextRecorder {
public:
    PainterTextRecorder(QPainter& painter, QTransform base, const CanvasTextLayout::ColorResolver& resolve)
        : m_painter(painter)
        , m_base(base)
        , m_resolve(resolve)
    { }
    // Text whose line cannot reach the rows [top, bottom] (document units) is not painted.
    void setVisibleRows(double top, double bottom)
    {
        m_top = top;
        m_bottom = bottom;
    }

    void setFont(const std::string& cssFont) override
    {
        if (font(cssFont))
            m_state.font = cssFont;
    }
    textLayout::TextMetric textMetric(const std::string& text) override
    {
        const ::brivo::TextMetric m = textLayout::advanceAtReferenceSize(m_state.font, text);
        return { m.width, m.ascent + m.descent, m.ascent, m.descent };
    }
    void storeState() override { m_stack.push_back(m_state); }
    void restoreState() override
    {
        if (!m_stack.empty()) {
            m_state = m_stack.back();
            m_stack.pop_back();
        }
    }
    void setFontColor(const std::string& color) override { m_state.fontColor = color; }
    void setStrokeColor(const std::string& color) override { m_state.strokeColor = color; }
    void setStrokeWidth(double width) override { m_state.strokeWidth = width; }
    void setStrokePattern(const std::vector<double>&) override { }
    void fillText(double x, double y, const std::string& text) override
    {
        const textLayout::ScaledFont* font = this->font(m_state.font);
        if (!font || !reaches(y, font->scale * textLayout::kReferencePixelSize))
            return;
        m_painter.setTransform(QTransform::fromScale(font->scale, font->scale) * m_base);
        m_painter.setFont(font->font);
        m_painter.setPen(QPen(color(m_state.fontColor)));
        m_painter.drawText(QPointF(x / font->scale, y / font->scale), QString::fromStdString(text));
    }
    void line(double x1, double y1, double x2, double y2, double) override
    {
        if (!reaches(std::min(y1, y2), 0) && !reaches(std::max(y1, y2), 0))
            return;
        m_painter.setTransform(m_base);
        QPen pen(color(m_state.strokeColor));
        pen.setWidthF(m_state.strokeWidth);
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }

private:
    // Every run sets its font and draws: a long text is thousands of them in a few fonts.
    const textLayout::ScaledFont* font(const std::string& cssFont)
    {
        auto it = m_fonts.find(cssFont);
        if (it == m_fonts.end())
            it = m_fonts.emplace(cssFont, textLayout::fontFromCss(cssFont)).first;
        return it->second ? &*it->second : nullptr;
    }
    // Glyphs of a size em on the baseline y stay within two em above it and one below.
    bool reaches(double y, double em) const
    {
        const double pad = em + m_state.strokeWidth + 1;
        return y + pad >= m_top && y - 2 * em - pad <= m_bottom;
    }
    QColor color(const std::string& value) const
    {
        if (m_resolve)
            return m_resolve(value);
        return parseCssColor(value).value_or(QColor(Qt::black));
    }
    struct State {
        std::string font = "normal 400 16px \"Inter\"";
        std::string fontColor = "#000000";
        std::string strokeColor = "#000000";
        double strokeWidth = 1;
    };
    QPainter& m_painter;
    QTransform m_base;
    const CanvasTextLayout::ColorResolver& m_resolve;
    State m_state;
    std::vector<State> m_stack;
    std::unordered_map<std::string, std::optional<textLayout::ScaledFont>> m_fonts;
    double m_top = -std::numeric_limits<double>::infinity();
    double m_bottom = std::numeric_limits<double>::infinity();
};

// Counted from the UTF-8 the document's text was written as: a long text's runs are not
// converted for their lengths only.
int utf16Length(const std::string& text)
{
    int length = 0;
    for (const unsigned char c : text)
        length += (c & 0xc0) != 0x80 ? 1 + (c >= 0xf0) : 0;
    return length;
}

// Characters as the caret steps over them, in the UTF-16 units [from, to).
int graphemes(const QTextLayout& layout, int from, int to)
{
    int count = 0;
    for (int at = from; at < to; ++count) {
        const int next = layout.nextCursorPosition(at);
        if (next <= at)
            break;
        at = next;
    }
    return count;
}

// Cuts line to the `length` UTF-16 units that follow its start. Qt counts the columns of a
// line in clusters of shaped glyphs, where the canvas's lines are counted in UTF-16 units: a
// surrogate pair, a letter with its combining marks and a ligature are each one cluster. The
// count starts from the characters the line holds and moves until Qt's line ends where the
// canvas's does. A justified line is as wide as the box, or as its text when that is wider.
void fillLine(const QTextLayout& layout, QTextLine& line, int length, std::optional<double> justifyWidth)
{
    const int start = line.textStart();
    auto cut = [&](int columns) {
        line.setNumColumns(columns);
        return line.textLength();
    };
    int columns = std::max(1, graphemes(layout, start, start + length));
    int got = cut(columns);
    // Columns known to cut short of the end, and past it: Qt's line grows with its columns.
    int shortOf = 0, past = std::numeric_limits<int>::max();
    for (int step = 0; got != length && step < 16; ++step) {
        int next;
        if (got > length) {
            past = columns;
            next = columns - std::max(1, graphemes(layout, start + length, start + got));
        } else {
            shortOf = columns;
            next = columns + std::max(1, graphemes(layout, start + got, start + length));
        }
        next = std::max(next, shortOf + 1);
        if (next >= past)
            break;
        columns = next;
        got = cut(columns);
    }
    // No count ends the line there (the canvas cut inside a cluster): it keeps no character of
    // the next line, as long as it keeps any.
    if (got > length && shortOf > 0) {
        columns = shortOf;
        got = cut(columns);
    }
    if (justifyWidth) {
        line.setNumColumns(columns, std::max(*justifyWidth, line.naturalTextWidth()));
        if (line.textLength() != got)
            cut(columns);
    }
}

std::unique_ptr<textLayout::FontMetrics> makeMetrics()
{
    return std::make_unique<textLayout::QtFontMetrics>();
}

struct PlacedParagraph {
    const textLayout::PreprocessedTextNode* node = nullptr;
    double x = 0;
    double y = 0;
    double width = 0;
};

// Where the canvas records each paragraph: the walk of its text recording.
void collectParagraphs(const textLayout::PreprocessedTextNode& node, const textLayout::TextShape& shape,
    double x, double y, double width, std::vector<PlacedParagraph>& out)
{
    if (node.isParagraph()) {
        out.push_back({ &node, x, y, width });
        return;
    }
    if (!node.isContainer())
        return;
    if (node.type == "listItem") {
        const double indent = textLayout::kListIndentEm * shape.fontSize;
        x += indent;
        width -= indent;
    }
    for (const textLayout::PreprocessedTextNode& child : node.content) {
        collectParagraphs(child, shape, x, y, width, out);
        y += child._height;
    }
}

bool hasJustify(const Json& doc)
{
    bool found = false;
    textLayout::visitTextNodes(doc, [&](const Json& node) {
        auto attrs = node.find("attrs");
        if (attrs != node.end() && attrs->is_object()) {
            auto align = attrs->find("textAlign");
            found = found || (align != attrs->end() && *align == "justify");
        }
    });
    return found;
}

bool endsWithBlank(const std::string& text)
{
    return !text.empty() && (text.back() == ' ' || text.back() == '\t');
}

// Read from the laid-out paragraph, whose attributes are its block's: not parsed again for
// every block of a long text.
std::string paragraphAlign(const Json& attrs)
{
    auto it = attrs.is_object() ? attrs.find("textAlign") : Json::const_iterator();
    return attrs.is_object() && it != attrs.end() && it->is_string() ? it->get<std::string>() : "left";
}

} // namespace

// What a block was last laid out for, so an unchanged block keeps its lines.
struct CanvasTextLayout::PlacedBlock final : QTextBlockUserData {
    ParagraphPlace place;
    QRectF painted;
    bool pending = false; // placed, its lines cut when first asked for
};

namespace {
// Characters whose lines one change cuts at once; the lines of a long paste past them are
// cut when the caret, a selection or a click first needs them.
constexpr int kEagerLayoutLength = 16'384;
} // namespace

bool CanvasTextLayout::ParagraphPlace::sameLinesAs(const ParagraphPlace& o) const
{
    // Line tops are compared from the paragraph's top; a paragraph that only
    // moved keeps its lines.
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * (1 + std::abs(a) + std::abs(b)); };
    if (!near(x, o.x) || !near(width, o.width) || !near(height, o.height) || align != o.align
        || lines.size() != o.lines.size())
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LinePlace& a = lines[i];
        const LinePlace& b = o.lines[i];
        if (!near(a.x, b.x) || !near(a.top - top, b.top - o.top) || !near(a.height, b.height)
            || !near(a.baseline - top, b.baseline - o.top) || a.length != b.length || a.justify != b.justify
            || !near(a.justifyWidth, b.justifyWidth))
            return false;
    }
    return true;
}

CanvasTextLayout::CanvasTextLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
    , m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    const int dotsPerMeter = static_cast<int>(std::lround(72 / 0.0254));
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
    setPaintDevice(&m_device);
}

void CanvasTextLayout::setShape(const textLayout::TextShape& shape, double scale, QPointF origin)
{
    // Lines are laid out from the inner box's top left and to its width: a box that
    // only grows taller or moves, as one sized to its text does, keeps them.
    textLayout::TextShape placed = m_shape;
    placed.innerLeft = shape.innerLeft;
    placed.innerTop = shape.innerTop;
    placed.innerHeight = shape.innerHeight;
    placed.vertAlign = shape.vertAlign;
    const bool keepsLines = m_laidOut && hasShape(placed, scale > 0 ? scale : 1);
    m_shape = shape;
    m_scale = scale > 0 ? scale : 1;
    if (keepsLines) {
        setOrigin(origin);
        return;
    }
    m_origin = origin;
    relayout();
}

void CanvasTextLayout::setOrigin(QPointF origin)
{
    const QPointF delta = origin - m_origin;
    if (delta.isNull())
        return;
    m_origin = origin;
    if (QTextDocument* doc = document())
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            if (QTextLayout* layout = block.layout())
                layout->setPosition(layout->position() + delta);
            if (auto* placed = static_cast<PlacedBlock*>(block.userData()))
                placed->painted.translate(delta);
        }
    Q_EMIT update();
}

bool CanvasTextLayout::hasShape(const textLayout::TextShape& s, double scale) const
{
    const textLayout::TextShape& m = m_shape;
    return scale == m_scale && s.fontFamily == m.fontFamily && s.fontSize == m.fontSize
        && s.fontColor == m.fontColor && s.fontWeight == m.fontWeight && s.fontStyle == m.fontStyle
        && s.lineHeight == m.lineHeight && s.paragraphSpacing == m.paragraphSpacing
        && s.wordWrap == m.wordWrap && s.vertAlign == m.vertAlign && s.innerLeft == m.innerLeft
        && s.innerTop == m.innerTop && s.innerWidth == m.innerWidth && s.innerHeight == m.innerHeight
        && s.seed == m.seed;
}

void CanvasTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The whole document "added" to nothing is no edit (a document never has no characters):
    // the text edit asks for a layout after a new page size, which plays no part here.
    const QTextDocument* doc = document();
    m_jsonFresh = m_jsonFresh && doc && from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount();
    if (doc && from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount()) {
        // Laid out already, with no edit let pass since, it has nothing to do: a surface
        // resized to a long text would measure all of it again.
        if (!m_laidOut || m_missedEdit)
            relayout(-1, -1);
        return;
    }
    relayout(from, from + charsAdded);
}

const Json* CanvasTextLayout::laidOutDocument() const
{
    const QTextDocument* doc = document();
    if (!m_jsonFresh || !doc || doc->revision() != m_jsonRevision || doc->characterCount() != m_jsonCharacters
        || doc->blockCount() != m_jsonBlocks)
        return nullptr;
    return &m_json;
}

void CanvasTextLayout::relayout()
{
    relayout(0, std::numeric_limits<int>::max());
}

void CanvasTextLayout::relayout(int from, int to)
{
    QTextDocument* doc = document();
    if (!doc || m_inLayout) {
        m_missedEdit = m_missedEdit || m_inLayout;
        return;
    }
    m_inLayout = true;
    m_missedEdit = false;
    const QSizeF oldSize = documentSize();
    const double s = m_scale;
    QRectF damage;
    m_json = richText::documentJson(*doc);
    m_jsonRevision = doc->revision();
    m_jsonCharacters = doc->characterCount();
    m_jsonBlocks = doc->blockCount();
    const Json& json = m_json;
    m_measure = textLayout::measureTextInPieces(m_metrics, makeMetrics, m_shape, json);
    // Lines are cut where a left-aligned layout cuts them: justification
    // trims the blank that ends a line, which must still be counted.
    textLayout::TextMeasure breakMeasure;
    const bool justify = hasJustify(json);
    if (justify) {
        Json plain = json;
        textLayout::visitTextNodes(plain, [](Json& node) {
            auto attrs = node.find("attrs");
            if (attrs != node.end() && attrs->is_object() && attrs->contains("textAlign"))
                (*attrs)["textAlign"] = "left";
        });
        breakMeasure = textLayout::measureTextInPieces(m_metrics, makeMetrics, m_shape, plain);
    }
    std::vector<PlacedParagraph> placed, breaks;
    placed.reserve(size_t(doc->blockCount()));
    breaks.reserve(size_t(doc->blockCount()));
    collectParagraphs(m_measure.preprocessedDoc, m_shape, 0, 0, m_shape.innerWidth, placed);
    collectParagraphs(
        (justify ? breakMeasure : m_measure).preprocessedDoc, m_shape, 0, 0, m_shape.innerWidth, breaks);

    size_t k = 0;
    double bottom = 0;
    int eager = kEagerLayoutLength;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++k) {
        ParagraphPlace place;
        if (k < placed.size() && k < breaks.size()) {
            const PlacedParagraph& p = placed[k];
            const auto& lines = p.node->lines;
            const auto& breakLines = breaks[k].node->lines;
            place.x = p.x;
            place.top = p.y;
            place.width = p.width;
            place.height = p.node->_height;
            place.align = paragraphAlign(p.node->attrs);
            double y = p.y;
            place.lines.reserve(lines.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                const textLayout::PreprocessedLine& line = lines[i];
                LinePlace lp;
                lp.x = p.x;
                if (line._align == "right")
                    lp.x += p.width - line._width;
                else if (line._align == "center")
                    lp.x += (p.width - line._width) / 2;
                lp.top = y;
                lp.height = line._height;
                lp.baseline = textLayout::lineBaseline(line, y);
                if (i < breakLines.size()) {
                    for (const textLayout::PreprocessedRun& run : breakLines[i].content)
                        lp.length += utf16Length(run.text);
                    if (breakLines[i]._last && i + 1 < lines.size())
                        ++lp.length; // closed by a hard break
                    if (line._align == "justify" && !line._last && !line.content.empty()) {
                        lp.justify = true;
                        lp.justifyWidth = p.width;
                        if (!breakLines[i].content.empty()
                            && endsWithBlank(breakLines[i].content.back().text))
                            lp.justifyWidth -= line.content.back()._spaceWidth;
                    }
                }
                y += line._height;
                place.lines.push_back(lp);
            }
        } else {
            place.top = bottom;
            place.width = m_shape.innerWidth;
            place.height = m_shape.fontSize * m_shape.lineHeight;
        }
        bottom = place.top + place.height;
        const bool changed = block.position() <= to && block.position() + block.length() >= from;
        auto* kept = static_cast<PlacedBlock*>(block.userData());
        const QTextLayout* layout = block.layout();
        if (!changed && kept && layout && (kept->pending || layout->lineCount() > 0)
            && kept->place.sameLinesAs(place)) {
            const QPointF position = m_origin + QPointF(place.x * s, place.top * s);
            if (position != layout->position()) {
                block.layout()->setPosition(position);
                damage |= kept->painted;
                kept->painted = paintedRect(place);
                damage |= kept->painted;
            }
            kept->place = std::move(place);
            continue;
        }
        if (kept)
            damage |= kept->painted;
        auto* placed = new PlacedBlock;
        if (eager > 0 || !layout) {
            layoutBlock(block, place);
            eager -= block.length();
        } else {
            // No lines from before stay to be read as this block's.
            block.layout()->clearLayout();
            block.layout()->setPosition(m_origin + QPointF(place.x * s, place.top * s));
            placed->pending = true;
        }
        placed->painted = paintedRect(place);
        damage |= placed->painted;
        placed->place = std::move(place);
        block.setUserData(placed);
    }
    // The text edit answers a new size by setting the page size, which lays
    // out everything again; the page size plays no part here.
    const QSizeF size = documentSize();
    if (size != oldSize)
        Q_EMIT documentSizeChanged(size);
    m_inLayout = false;
    m_laidOut = true;
    m_jsonFresh = !m_missedEdit;
    if (!damage.isEmpty())
        Q_EMIT update(m_view.mapRect(damage));
}

QRectF CanvasTextLayout::paintedRect(const ParagraphPlace& place) const
{
    // Glyphs, marks and list bullets reach past the line boxes by less than a
    // line; the rows span the whole text's width.
    double reach = m_shape.fontSize * m_shape.lineHeight;
    for (const LinePlace& line : place.lines)
        reach = std::max(reach, line.height);
    const double s = m_scale;
    const double width = std::max(m_measure.width, m_shape.innerWidth) + 2 * reach;
    return QRectF(m_origin.x() + (std::min(0.0, place.x) - reach) * s, m_origin.y() + (place.top - reach) * s,
        (width + std::max(0.0, place.x)) * s, (place.height + 2 * reach) * s);
}

void CanvasTextLayout::ensureLines(const QTextBlock& block) const
{
    auto* placed = static_cast<PlacedBlock*>(block.userData());
    if (!placed || !placed->pending)
        return;
    placed->pending = false;
    // Cutting lines changes no place nor size: only what Qt keeps of the block.
    const_cast<CanvasTextLayout*>(this)->layoutBlock(block, placed->place);
}

void CanvasTextLayout::layoutBlock(const QTextBlock& block, const ParagraphPlace& place)
{
    QTextLayout* layout = block.layout();
    if (!layout)
        return;
    const double s = m_scale;
    QTextOption option = layout->textOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setPosition(m_origin + QPointF(place.x * s, place.top * s));
    const double emptyLine = m_shape.fontSize * m_shape.lineHeight;

    layout->beginLayout();
    double lastBottom = place.lines.empty() ? 0 : -1;
    double lastX = 0;
    for (size_t i = 0; i < place.lines.size(); ++i) {
        const LinePlace& lp = place.lines[i];
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        if (i + 1 == place.lines.size())
            line.setLineWidth(1e7);
        else
            fillLine(*layout, line, lp.length,
                lp.justify ? std::optional<double>(lp.justifyWidth * s) : std::nullopt);
        line.setPosition(QPointF((lp.x - place.x) * s, lp.baseline * s - line.ascent() - place.top * s));
        lastBottom = lp.top + lp.height - place.top;
        lastX = lp.x - place.x;
    }
    // An empty paragraph, or the empty line after a closing hard break.
    for (int guard = 0; guard < 64; ++guard) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(1e7);
        double x = lastX;
        if (place.lines.empty()) {
            lastBottom = 0;
            if (place.align == "center")
                x = place.width / 2;
            else if (place.align == "right")
                x = place.width;
        }
        const double top = lastBottom < 0 ? 0 : lastBottom;
        line.setPosition(QPointF(x * s, top * s + (emptyLine * s - line.height()) / 2));
        lastBottom = top + emptyLine;
    }
    layout->endLayout();
}

namespace {
constexpr int kHighlightAlpha = 80;
}

void CanvasTextLayout::draw(QPainter* painter, const PaintContext& paintContext)
{
    QTextDocument* doc = document();
    if (!doc)
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    PaintContext context = paintContext;
    if (!m_view.isIdentity()) {
        painter->setTransform(m_view, true);
        if (context.clip.isValid())
            context.clip = m_view.inverted().mapRect(context.clip);
    }
    const QTransform device = painter->transform();
    for (const Selection& selection : context.selections) {
        const int from = selection.cursor.selectionStart();
        const int to = selection.cursor.selectionEnd();
        if (from == to)
            continue;
        // The letters keep their own colours over the highlight, as on the canvas, so the
        // highlight lets them show through however dark the theme makes it.
        QColor highlight = selection.format.background().color();
        highlight.setAlpha(std::min(highlight.alpha(), kHighlightAlpha));
        for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to;
             block = block.next()) {
            const auto* placed = static_cast<const PlacedBlock*>(block.userData());
            if (placed && placed->pending && context.clip.isValid()
                && !context.clip.intersects(placed->painted))
                continue;
            ensureLines(block);
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                if (context.clip.isValid()
                    && !context.clip.intersects(
                        line.rect().translated(layout->position()).adjusted(0, -1, 0, 1)))
                    continue;
                const int start = std::max(from - block.position(), line.textStart());
                const int end = std::min(to - block.position(), line.textStart() + line.textLength());
                if (start > end || (start == end && line.textLength() > 0))
                    continue;
                const double x1 = line.cursorToX(start);
                double x2 = line.cursorToX(end);
                if (x2 <= x1)
                    x2 = x1 + 4 * m_scale; // an empty line shows it is selected
                painter->fillRect(
                    QRectF(layout->position() + QPointF(x1, line.y()), QSizeF(x2 - x1, line.height())),
                    highlight);
            }
        }
    }
    const QTransform base = QTransform::fromScale(m_scale, m_scale)
        * QTransform::fromTranslate(m_origin.x(), m_origin.y()) * device;
    PainterTextRecorder recorder(*painter, base, m_resolve);
    if (context.clip.isValid())
        recorder.setVisibleRows(
            (context.clip.top() - m_origin.y()) / m_scale, (context.clip.bottom() - m_origin.y()) / m_scale);
    recorder.storeState();
    textLayout::renderTextDocNode(
        recorder, m_measure.preprocessedDoc, m_shape, 0, 0, m_shape.innerWidth, textLayout::kListIndentEm);
    recorder.restoreState();
    painter->setTransform(device);
    if (context.cursorPosition >= 0) {
        const QTextBlock block = doc->findBlock(context.cursorPosition);
        ensureLines(block);
        if (block.isValid() && block.layout()) {
            const QColor caret = m_resolve ? m_resolve(m_shape.fontColor) : QColor(Qt::black);
            painter->setPen(caret);
            block.layout()->drawCursor(painter, QPointF(), context.cursorPosition - block.position(),
                std::max(1, static_cast<int>(std::lround(m_scale))));
        }
    }
    painter->restore();
}

int CanvasTextLayout::hitTest(const QPointF& viewPoint, Qt::HitTestAccuracy accuracy) const
{
    const QPointF point = m_view.isIdentity() ? viewPoint : m_view.inverted().map(viewPoint);
    QTextDocument* doc = document();
    if (!doc)
        return -1;
    auto distance = [&](const QRectF& rect) {
        return point.y() < rect.top()   ? rect.top() - point.y()
            : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                        : 0.0;
    };
    int best = -1;
    double bestDistance = 1e300;
    auto searchLines = [&](const QTextBlock& block) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF rect = line.rect().translated(layout->position());
            const double dy = distance(rect);
            if (accuracy == Qt::ExactHit && (dy > 0 || point.x() < rect.left() || point.x() > rect.right()))
                continue;
            if (dy < bestDistance) {
                bestDistance = dy;
                best = block.position() + line.xToCursor(point.x() - layout->position().x());
            }
        }
    };
    // A block whose lines are not cut yet is told by its place; only the nearest is cut.
    QTextBlock nearestPending;
    double pendingDistance = 1e300;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const auto* placed = static_cast<const PlacedBlock*>(block.userData());
        if (!placed || !placed->pending) {
            searchLines(block);
            continue;
        }
        const double s = m_scale;
        const QRectF rows(placed->painted.left(), m_origin.y() + placed->place.top * s,
            placed->painted.width(), placed->place.height * s);
        const double dy = distance(rows);
        if (dy < pendingDistance) {
            pendingDistance = dy;
            nearestPending = block;
        }
    }
    if (nearestPending.isValid() && pendingDistance <= bestDistance) {
        ensureLines(nearestPending);
        searchLines(nearestPending);
    }
    return best;
}

QSizeF CanvasTextLayout::plainDocumentSize() const
{
    const double width = std::max(m_measure.width, m_shape.innerWidth) * m_scale;
    return QSizeF(width + 2 * m_origin.x(), m_measure.height * m_scale + 2 * m_origin.y());
}

QSizeF CanvasTextLayout::documentSize() const
{
    const QSizeF plain = plainDocumentSize();
    if (m_view.isIdentity())
        return plain;
    // What the widget holds of the turned text: the text edit scrolls by nothing then.
    const QRectF turned = m_view.mapRect(QRectF(QPointF(0, 0), plain));
    return QSizeF(std::max(0.0, turned.right()), std::max(0.0, turned.bottom()));
}

void CanvasTextLayout::setViewTransform(const QTransform& transform)
{
    if (transform == m_view)
        return;
    const QSizeF oldSize = documentSize();
    m_view = transform;
    if (documentSize() != oldSize)
        Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update();
}

QRectF CanvasTextLayout::frameBoundingRect(QTextFrame*) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF CanvasTextLayout::blockBoundingRect(const QTextBlock& block) const
{
    // Qt asks here before it reads a block's lines (moving the caret, showing it).
    ensureLines(block);
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    rect.setLeft(layout->position().x());
    return rect;
}

} // namespace brivo
