/*
 * Converts rich text between its JSON tree and a flat QTextDocument. Writer walks the tree and
 * inserts blocks, runs and lists, and keeps the original attributes and marks as JSON text in
 * format properties. Reader goes through the blocks in order and rebuilds the nesting from list
 * membership and level. Fonts and colours are only derived from the marks by runFormat, so
 * restyleDocument can replace them without changing what documentJson returns.
 */
#include "engine/view/RichTextDocument.h"

#include "engine/render/Coords.h"
#include "engine/render/CssFont.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <regex>
#include <vector>

namespace brivo::richText {

namespace {

// The Unicode line separator breaks the line inside a block, whereas a newline passed to
// insertText would start a new block.
constexpr char16_t kHardBreak = 0x2028;

QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// A missing property and text that does not parse both give null, which callers treat as absent.
Json parseProperty(const QTextFormat& format, int property)
{
    if (!format.hasProperty(property))
        return Json();
    // The blocks and runs of a long text mostly carry one and the same text: parsed once.
    thread_local QString lastText;
    // Goes with lastText and must change together with it. A failed parse is kept as null too, so
    // the same bad text is not parsed twice in a row.
    thread_local Json lastValue;
    const QString text = format.stringProperty(property);
    if (text != lastText) {
        Json value = Json::parse(text.toStdString(), nullptr, false);
        lastValue = value.is_discarded() ? Json() : std::move(value);
        lastText = text;
    }
    return lastValue;
}

// The result points into node, so it is valid only while node lives and is not changed.
const Json* child(const Json& node, const char* key)
{
    if (!node.is_object())
        return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

std::string typeOf(const Json& node)
{
    const Json* type = child(node, "type");
    return type && type->is_string() ? type->get<std::string>() : std::string();
}

Qt::Alignment alignmentOf(const Json& attrs)
{
    const Json* align = child(attrs, "textAlign");
    const std::string value = align && align->is_string() ? align->get<std::string>() : "left";
    if (value == "center")
        return Qt::AlignHCenter;
    if (value == "right")
        return Qt::AlignRight;
    if (value == "justify")
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Writes at the end of an empty document. Call blocks with the top content first and finish last.
class Writer {
public:
    Writer(QTextDocument& document, const RunStyle& style)
        : m_cursor(&document)
        , m_style(style)
    { }

    // Level is the list depth, 0 at the top. A paragraph met here at a deeper level is a further
    // paragraph of a list item and is marked as a continuation. Nodes of other types are dropped
    // with their content.
    void blocks(const Json& content, int level)
    {
        if (!content.is_array())
            return;
        for (const Json& node : content) {
            const std::string type = typeOf(node);
            if (type == "paragraph")
                paragraph(node, level, level > 0);
            else if (type == "bulletList" || type == "orderedList")
                list(node, level + 1);
        }
    }

    void finish()
    {
        // Still true when nothing was written, for example when the content is missing or holds
        // only lists without items.
        if (m_first) // a document needs one paragraph
            paragraph(Json::object({ { "type", "paragraph" } }), 0, false);
    }

private:
    QTextBlockFormat blockFormat(const Json& node, int level, bool continuation)
    {
        QTextBlockFormat format;
        const Json* attrs = child(node, "attrs");
        if (attrs)
            format.setProperty(ParagraphAttrsProperty, jsonText(*attrs));
        format.setAlignment(attrs ? alignmentOf(*attrs) : Qt::AlignLeft);
        const Json* content = child(node, "content");
        // An empty content array and no content at all look alike as blocks. The mark lets
        // paragraphJson write back the one that was read.
        if (content && content->is_array() && content->empty())
            format.setProperty(EmptyContentProperty, true);
        if (continuation) {
            // A continuation belongs to no QTextList, so this property is the only record of its
            // depth that blockLevel can read. The indent just shows it.
            format.setProperty(ContinuationProperty, level);
            format.setIndent(level);
        }
        return format;
    }

    void paragraph(const Json& node, int level, bool continuation)
    {
        QTextBlockFormat format = blockFormat(node, level, continuation);
        // A cleared document already has one block. Inserting another for the first paragraph
        // would leave an empty line on top.
        if (m_first) {
            m_cursor.setBlockFormat(format);
            m_first = false;
        } else {
            m_cursor.insertBlock(format, runFormat(Json(), m_style));
        }
        // An empty paragraph has no run to carry a font, so the block's own character format
        // decides its look.
        m_cursor.setBlockCharFormat(runFormat(Json(), m_style));
        inlines(child(node, "content"));
    }

    void inlines(const Json* content)
    {
        if (!content || !content->is_array())
            return;
        for (const Json& node : *content) {
            const std::string type = typeOf(node);
            const Json* marks = child(node, "marks");
            const QTextCharFormat format = runFormat(marks ? *marks : Json(), m_style);
            if (type == "text") {
                const Json* text = child(node, "text");
                if (text && text->is_string())
                    m_cursor.insertText(QString::fromStdString(text->get<std::string>()), format);
            } else if (type == "hardBreak") {
                // The break is written without marks, and paragraphJson reads it back without
                // them.
                m_cursor.insertText(QString(QChar(kHardBreak)), runFormat(Json(), m_style));
            }
        }
    }

    void list(const Json& node, int level)
    {
        QTextListFormat format;
        const bool ordered = typeOf(node) == "orderedList";
        format.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        format.setIndent(level);
        const Json* attrs = child(node, "attrs");
        if (attrs) {
            format.setProperty(ListAttrsProperty, jsonText(*attrs));
        }
        // Stays null until an item has been written, so a list whose items are all empty leaves no
        // trace.
        QTextList* textList = nullptr;
        const Json* items = child(node, "content");
        if (!items || !items->is_array())
            return;
        for (const Json& item : *items) {
            const Json* itemContent = child(item, "content");
            if (!itemContent || !itemContent->is_array() || itemContent->empty())
                continue;
            const Json& first = itemContent->front();
            // The marker needs a block to stand on. An item that begins with a nested list
            // therefore gets an empty paragraph first, which reads back as part of the item.
            paragraph(typeOf(first) == "paragraph" ? first : Json::object({ { "type", "paragraph" } }), level,
                false);
            // createList turns the cursor's current block into the first item, so it can run only
            // after that paragraph exists.
            if (!textList)
                textList = m_cursor.createList(format);
            else
                textList->add(m_cursor.block());
            Json rest = Json::array();
            // Starts at 1 when the first node was just written as the item's paragraph, and at 0
            // when a blank one stood in for it, so that node is not lost.
            for (size_t i = typeOf(first) == "paragraph" ? 1 : 0; i < itemContent->size(); ++i)
                rest.push_back((*itemContent)[i]);
            blocks(rest, level);
        }
    }

    QTextCursor m_cursor;
    // Held by reference, so the style must outlive the writer.
    const RunStyle& m_style;
    bool m_first = true;
};

struct BlockInfo {
    QTextBlock block;
    // The value from blockLevel: 0 outside lists, 1 or more inside.
    int level = 0;
    QTextList* list = nullptr;
    bool continuation = false;
};

// Built key by key: a long text is read block by block, and a node made from a list of
// pairs costs as much again.
Json typed(const char* type)
{
    Json node(Json::value_t::object);
    node["type"] = type;
    return node;
}

// Rebuilds the runs from the block's fragments. Qt may split text with equal marks into several
// fragments, so neighbours are joined: "ab" and "cd" with the same marks become one run "abcd".
Json paragraphJson(const QTextBlock& block)
{
    Json node = typed("paragraph");
    Json attrs = paragraphAttrs(block);
    if (!attrs.is_null())
        node["attrs"] = std::move(attrs);
    Json content = Json::array();
    auto addText = [&](QStringView text, const QString& marksText) {
        if (text.isEmpty())
            return;
        if (!content.empty()) {
            Json& last = content.back();
            // Marks are compared as JSON text, where the empty string means none. A hard break has
            // no marks either, so the type test below keeps plain text from being joined to it.
            const bool sameMarks
                = last.contains("marks") ? marksText == jsonText(last["marks"]) : marksText.isEmpty();
            if (typeOf(last) == "text" && sameMarks) {
                last["text"] = last["text"].get<std::string>() + text.toUtf8().toStdString();
                return;
            }
        }
        Json run = typed("text");
        if (!marksText.isEmpty())
            run["marks"] = Json::parse(marksText.toStdString());
        run["text"] = text.toUtf8().toStdString();
        content.push_back(std::move(run));
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const Json marks = runMarks(fragment.charFormat());
        const QString marksText = marks.is_null() ? QString() : jsonText(marks);
        const QString text = fragment.text();
        qsizetype start = 0;
        // Cuts the fragment at each break: "a", separator, "b" gives text, hardBreak, text. A
        // separator at either end leaves an empty piece, which addText drops.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QChar(kHardBreak))
                continue;
            addText(QStringView(text).mid(start, i - start), marksText);
            content.push_back(typed("hardBreak"));
            start = i + 1;
        }
        addText(start == 0 ? QStringView(text) : QStringView(text).mid(start), marksText);
    }
    // An empty block without the mark gets no content key.
    if (!content.empty() || block.blockFormat().hasProperty(EmptyContentProperty))
        node["content"] = std::move(content);
    return node;
}

// Lists the blocks first, then builds the tree in one pass. doc and the nested list calls share
// the index m_i, and whoever writes a block moves it forward, so each block is used once.
class Reader {
public:
    explicit Reader(const QTextDocument& document)
    {
        m_blocks.reserve(size_t(document.blockCount()));
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            BlockInfo info;
            info.block = b;
            info.list = b.textList();
            info.level = blockLevel(b);
            // Depth without a list can only come from ContinuationProperty.
            info.continuation = !info.list && info.level > 0;
            m_blocks.push_back(info);
        }
    }

    Json doc()
    {
        Json content = Json::array();
        while (m_i < m_blocks.size()) {
            const BlockInfo& b = m_blocks[m_i];
            if (b.list) {
                content.push_back(list(b.list, b.level));
            } else {
                content.push_back(paragraphJson(b.block));
                ++m_i;
            }
        }
        return Json::object({ { "type", "doc" }, { "content", std::move(content) } });
    }

private:
    // The block at m_i must belong to textList, or no item is read and the index stays put. Given
    // item A at level 1, a continuation at level 1, an item of another list at level 2 and then
    // item B of the first list, A receives the continuation and the nested list, and B starts the
    // second item.
    Json list(QTextList* textList, int level)
    {
        Json node = Json::object({ { "type", isBulletList(*textList) ? "bulletList" : "orderedList" } });
        Json attrs = parseProperty(textList->format(), ListAttrsProperty);
        if (!attrs.is_null())
            node["attrs"] = attrs;
        Json items = Json::array();
        while (m_i < m_blocks.size() && m_blocks[m_i].list == textList) {
            Json itemContent = Json::array({ paragraphJson(m_blocks[m_i].block) });
            ++m_i;
            while (m_i < m_blocks.size()) {
                const BlockInfo& b = m_blocks[m_i];
                // An item ends at the next block of its own list, at a shallower block, or at a
                // block of the same level that starts another list. In the last two cases the
                // outer loop ends as well and the caller goes on from there.
                if (b.list == textList || b.level < level || (b.level == level && !b.continuation))
                    break;
                if (b.list) {
                    itemContent.push_back(list(b.list, b.level));
                } else {
                    itemContent.push_back(paragraphJson(b.block));
                    ++m_i;
                }
            }
            items.push_back(Json::object({ { "type", "listItem" }, { "content", std::move(itemContent) } }));
        }
        node["content"] = std::move(items);
        return node;
    }

    std::vector<BlockInfo> m_blocks;
    size_t m_i = 0;
};

} // namespace

// Replaces the whole document. Content that is missing or no array leaves a single empty
// paragraph.
void setDocumentJson(QTextDocument& document, const Json& doc, const RunStyle& style)
{
    const bool undo = document.isUndoRedoEnabled();
    // Loading must not become an undo step. Switching undo off also clears the earlier history,
    // which would no longer fit the new text.
    document.setUndoRedoEnabled(false);
    document.clear();
    // Written as one change: the layout answers each change by reading the whole document.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    Writer writer(document, style);
    if (const Json* content = child(doc, "content"))
        writer.blocks(*content, 0);
    writer.finish();
    edit.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

Json documentJson(const QTextDocument& document)
{
    return Reader(document).doc();
}

Json runMarks(const QTextCharFormat& format)
{
    return parseProperty(format, MarksProperty);
}

// The marks are stored as they came, and the look is worked out from them on top of style.base. If
// the resulting font cannot be parsed the base font is used, and if that fails too no font is set.
QTextCharFormat runFormat(const Json& marks, const RunStyle& style)
{
    QTextCharFormat format;
    // getTextNodeFont takes a node rather than bare marks, so a text node is built around them.
    Json node = Json::object({ { "type", "text" } });
    if (!marks.is_null()) {
        node["marks"] = marks;
        format.setProperty(MarksProperty, jsonText(marks));
    }
    const textLayout::FontSettings font = textLayout::getTextNodeFont(node, style.base);
    std::optional<CssFont> css = parseCssFont(textLayout::toCssFont(font));
    if (!css)
        css = parseCssFont(textLayout::toCssFont(style.base));
    if (css) {
        QFont qfont = css->toQFont(72);
        // 16 px at scale 1.5 becomes 24. setPointSizeF refuses zero and less, hence the lower
        // bound.
        qfont.setPointSizeF(std::max(0.01, css->sizePx * style.scale));
        format.setFont(qfont, QTextCharFormat::FontPropertiesAll);
    }
    if (style.resolveColor)
        format.setForeground(style.resolveColor(font.fontColor));
    return format;
}

// Builds each format anew from the stored marks, so nothing of the former style remains and the
// marks themselves are set again.
void restyleDocument(QTextDocument& document, const RunStyle& style)
{
    QTextCursor cursor(&document);
    // One change for the layout to answer, not one per run: each answer reads the whole document.
    cursor.beginEditBlock();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(runFormat(runMarks(fragment.charFormat()), style));
        }
        // Moving without KeepAnchor drops the selection of the last run. The block's character
        // format then follows the new style, which matters for empty paragraphs.
        cursor.setPosition(b.position());
        cursor.setBlockCharFormat(runFormat(runMarks(b.charFormat()), style));
    }
    cursor.endEditBlock();
}

int blockLevel(const QTextBlock& block)
{
    // A list with an indent of 0 still counts as level 1, so its blocks are not taken for
    // top-level text.
    if (QTextList* list = block.textList())
        return std::max(1, list->format().indent());
    // intProperty gives 0 when the property is absent, which is the level of an ordinary
    // paragraph.
    return block.blockFormat().intProperty(ContinuationProperty);
}

bool isListBlock(const QTextBlock& block)
{
    return block.textList() != nullptr;
}

// Every style but decimal counts as a bullet list, letters and roman numerals included.
bool isBulletList(const QTextList& list)
{
    return list.format().style() != QTextListFormat::ListDecimal;
}

// A start of 5 numbers the first item 5, and 2.7 is cut to 2. Without a numeric start the list
// begins at 1.
int listStart(const QTextList& list)
{
    const Json attrs = parseProperty(list.format(), ListAttrsProperty);
    const Json* start = child(attrs, "start");
    return start && start->is_number() ? static_cast<int>(start->get<double>()) : 1;
}

Json paragraphAttrs(const QTextBlock& block)
{
    return parseProperty(block.blockFormat(), ParagraphAttrsProperty);
}

// Turns a CSS colour variable back into a token: "var(--colors-red9)" gives "$red9". Other text
// comes back with only its quotes removed.
std::string colorFromStyle(std::string_view cssColor)
{
    std::string text;
    for (char c : cssColor)
        if (c != '"' && c != '\'')
            text += c;
    const size_t start = text.find_first_not_of(" \t\n\r\f");
    // 13 is the length of the prefix. The pattern below takes only letters, digits and
    // underscores, so a name with a hyphen passes this test but is returned unchanged.
    if (start == std::string::npos || text.compare(start, 13, "var(--colors-") != 0)
        return text;
    static const std::regex token(R"(var\(--colors-(\w+)\))");
    std::smatch match;
    if (std::regex_search(text, match, token))
        return "$" + match[1].str();
    return text;
}

// Gives one CSS declaration without a semicolon, or an empty string for null and for other
// attributes. Numbers are written as JSON: fontWeight 700 gives "font-weight: 700".
std::string styleForTextStyle(std::string_view attribute, const Json& value)
{
    if (value.is_null())
        return {};
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    if (attribute == "color")
        return "color: " + coords::toCssColor(text);
    if (attribute == "fontSize")
        return "font-size: " + text;
    if (attribute == "fontWeight")
        return "font-weight: " + text;
    if (attribute == "fontFamily")
        return "font-family: " + text;
    return {};
}

} // namespace brivo::richText
