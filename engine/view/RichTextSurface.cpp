/*
 * A text editing widget that keeps its rich text as JSON marks and attributes on the runs and
 * blocks of a QTextDocument. A key press goes to the onKeyDown hook, then to the shortcuts, then
 * to QTextEdit, and a printable character may finally trigger a Markdown-like input rule. Mark
 * changes read a run's JSON marks, pass them through a change function and write back a format
 * built with the current run style, so that style has to be set before content is shown as
 * intended. Document changes reach onUpdate through contentsChanged, except while m_silent is set
 * for loading or restyling.
 */
#include "engine/view/RichTextSurface.h"

#include "engine/render/text/RichText.h"
#include "engine/view/BusyCursor.h"
#include "engine/view/CanvasTextLayout.h"
#include "engine/view/RichTextLists.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <array>
#include <regex>

namespace brivo {

namespace {

// The fixed order marks take in a run's list.
constexpr std::array<const char*, 5> kMarkOrder { "bold", "italic", "strike", "underline", "textStyle" };
constexpr std::array<const char*, 4> kTextStyleAttributes { "color", "fontFamily", "fontSize", "fontWeight" };

// A type outside the table ranks after the known ones (5), so it stays behind them when a known
// mark is added.
int markRank(const std::string& type)
{
    for (size_t i = 0; i < kMarkOrder.size(); ++i)
        if (type == kMarkOrder[i])
            return static_cast<int>(i);
    return static_cast<int>(kMarkOrder.size());
}

std::string markType(const Json& mark)
{
    auto it = mark.is_object() ? mark.find("type") : Json::const_iterator();
    return mark.is_object() && it != mark.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Turns an empty array into null, the form that stands for a run without marks.
Json normalizeMarks(Json marks)
{
    return marks.is_array() && marks.empty() ? Json() : marks;
}

struct MarkRule {
    const char* mark;
    char marker; // every match holds it: text without it is not searched
    std::regex typed; // ends at the caret
    std::regex pasted; // anywhere in pasted text
};

// Built on the first call and kept, since compiling the expressions for each typed character would
// be wasteful.
const std::vector<MarkRule>& markRules()
{
    static const std::vector<MarkRule> rules = [] {
        // Group 1 is the text with its markers, group 2 the text between them. The opening marker
        // must stand at the start or after white space, so "a*b*" stays as it is while "a *b*"
        // becomes italic. The lookaheads refuse a marker that is followed by just white space and
        // another such marker.
        auto rule = [](const char* mark, char marker, const std::string& body) {
            return MarkRule { mark, marker, std::regex("(?:^|\\s)(" + body + ")$"),
                std::regex("(?:^|\\s)(" + body + ")") };
        };
        return std::vector<MarkRule> {
            rule("bold", '*', R"(\*\*(?!\s+\*\*)((?:[^*]+))\*\*(?!\s+\*\*))"),
            rule("bold", '_', R"(__(?!\s+__)((?:[^_]+))__(?!\s+__))"),
            rule("italic", '*', R"(\*(?!\s+\*)((?:[^*]+))\*(?!\s+\*))"),
            rule("italic", '_', R"(_(?!\s+_)((?:[^_]+))_(?!\s+_))"),
            rule("strike", '~', R"(~~(?!\s+~~)((?:[^~]+))~~(?!\s+~~))"),
        };
    }();
    return rules;
}

// The expressions run on UTF-8 and give byte offsets, while document positions count UTF-16 units.
// Measuring the prefix converts one into the other: "é " is 3 bytes but 2 positions.
int utf16Size(const std::string& text)
{
    return static_cast<int>(QString::fromStdString(text).size());
}

// Qt reports a letter key by its capital's code point: "Я" for the key that
// is Z on a Cyrillic layout, "Н" for Y.
constexpr int kCyrillicYa = 0x042F;
constexpr int kCyrillicEn = 0x041D;

// Mod keys of the surface; those marked shift need Shift, the others take it or not.
struct ModKey {
    int key;
    bool shift;
    void (*run)(RichTextSurface&);
};
// The first entry that fits wins. The digits for lists are also entered by their symbols, because
// with Shift held the key may be reported as the character it produces.
const ModKey kModKeys[] = {
    { Qt::Key_L, true, [](RichTextSurface& s) { s.setTextAlign("left"); } },
    { Qt::Key_E, true, [](RichTextSurface& s) { s.setTextAlign("center"); } },
    { Qt::Key_R, true, [](RichTextSurface& s) { s.setTextAlign("right"); } },
    { Qt::Key_J, true, [](RichTextSurface& s) { s.setTextAlign("justify"); } },
    { Qt::Key_S, true, [](RichTextSurface& s) { s.toggleMark("strike"); } },
    { Qt::Key_8, true, [](RichTextSurface& s) { s.toggleBulletList(); } },
    { Qt::Key_Asterisk, true, [](RichTextSurface& s) { s.toggleBulletList(); } },
    { Qt::Key_7, true, [](RichTextSurface& s) { s.toggleOrderedList(); } },
    { Qt::Key_Ampersand, true, [](RichTextSurface& s) { s.toggleOrderedList(); } },
    { Qt::Key_B, false, [](RichTextSurface& s) { s.toggleMark("bold"); } },
    { Qt::Key_I, false, [](RichTextSurface& s) { s.toggleMark("italic"); } },
    { Qt::Key_U, false, [](RichTextSurface& s) { s.toggleMark("underline"); } },
};

bool isUndoKey(const QKeyEvent& event)
{
    // Adding 0x20 gives the small letter's code point: 0x042F is "Я" and 0x044F is "я".
    return event.key() == Qt::Key_Z || event.key() == kCyrillicYa || event.key() == kCyrillicYa + 0x20;
}

bool isRedoKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Y || event.key() == kCyrillicEn || event.key() == kCyrillicEn + 0x20;
}

} // namespace

// Drops a mark of the same type, then puts the new one before the first mark of higher rank, or at
// the end. Adding italic to bold, underline gives bold, italic, underline; adding a textStyle
// replaces the old one, attributes included.
Json addMark(const Json& marks, const Json& mark)
{
    Json out = Json::array();
    const std::string type = markType(mark);
    bool placed = false;
    if (marks.is_array()) {
        for (const Json& m : marks) {
            if (markType(m) == type)
                continue;
            if (!placed && markRank(markType(m)) > markRank(type)) {
                out.push_back(mark);
                placed = true;
            }
            out.push_back(m);
        }
    }
    if (!placed)
        out.push_back(mark);
    return out;
}

Json removeMark(const Json& marks, const std::string& type)
{
    if (!marks.is_array())
        return Json();
    Json out = Json::array();
    for (const Json& m : marks)
        if (markType(m) != type)
            out.push_back(m);
    return normalizeMarks(out);
}

bool hasMark(const Json& marks, const std::string& type)
{
    if (marks.is_array())
        for (const Json& m : marks)
            if (markType(m) == type)
                return true;
    return false;
}

// Merges one attribute into the run's textStyle mark, with the four known attributes written out
// as null when unset. If the change leaves nothing but nulls, the mark itself goes: clearing
// "color" on a run that has just a colour removes textStyle, while a run that also has a fontSize
// keeps it.
Json withTextStyle(const Json& marks, const std::string& attribute, const Json& value)
{
    Json attrs = Json::object();
    for (const char* name : kTextStyleAttributes)
        attrs[name] = nullptr;
    if (marks.is_array())
        for (const Json& m : marks)
            if (markType(m) == "textStyle" && m.contains("attrs") && m["attrs"].is_object())
                for (auto& [key, v] : m["attrs"].items())
                    attrs[key] = v;
    attrs[attribute] = value;
    bool empty = true;
    for (auto& [key, v] : attrs.items())
        empty = empty && v.is_null();
    if (empty)
        return removeMark(marks, "textStyle");
    return addMark(marks, Json::object({ { "type", "textStyle" }, { "attrs", attrs } }));
}

bool isRichTextEditing(const QWidget* widget)
{
    // Reads the property the surface's constructor sets, so a caller can ask about a plain QWidget
    // without knowing its class. A null widget gives false.
    return widget && widget->property("contenteditable").toString() == QLatin1String("true");
}

RichTextSurface::RichTextSurface(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichTextEditor"));
    setProperty("contenteditable", QStringLiteral("true"));
    setProperty("brivoTextEditor", true);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(false);
    // Tab has to arrive as a key press, because it nests list items here.
    setTabChangesFocus(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: #01ffffff; }"));
    document()->setDocumentMargin(0);
    m_layout = new CanvasTextLayout(document());
    // The document takes ownership of the layout; m_layout remains as a plain pointer for calls
    // that QTextDocument's own layout interface lacks.
    document()->setDocumentLayout(m_layout);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { emitUpdate(); });
}

RichTextSurface::~RichTextSurface() = default;

void RichTextSurface::setRunStyle(const richText::RunStyle& style)
{
    m_style = style;
    m_layout->setColorResolver(style.resolveColor);
    // Restyling changes how runs look, not what they say, so it must neither become an undo step
    // nor be reported through onUpdate. The previous undo setting is put back afterwards.
    const bool undo = document()->isUndoRedoEnabled();
    m_silent = true;
    document()->setUndoRedoEnabled(false);
    richText::restyleDocument(*document(), m_style);
    document()->setUndoRedoEnabled(undo);
    m_silent = false;
}

Json RichTextSurface::getJSON() const
{
    // Read once for its layout; a long text takes long to read again.
    if (const Json* laidOut = m_layout->laidOutDocument())
        return *laidOut;
    return richText::documentJson(*document());
}

// Loading is not an edit by the user: updates are held back, and the undo stacks are cleared so
// that undo cannot go back past the loaded text. The layout is renewed once the document is
// complete.
void RichTextSurface::setContent(const Json& doc)
{
    m_silent = true;
    richText::setDocumentJson(*document(), doc, m_style);
    document()->clearUndoRedoStacks();
    m_silent = false;
    m_layout->relayout();
}

std::string RichTextSurface::getText() const
{
    return textLayout::convertTextNodeToString(getJSON());
}

// "all" selects the whole text and "start" goes to its beginning; other values put the caret at
// the end.
void RichTextSurface::focusAt(const std::string& position)
{
    setFocus(Qt::OtherFocusReason);
    QTextCursor c = textCursor();
    if (position == "all") {
        c.select(QTextCursor::Document);
    } else {
        c.movePosition(position == "start" ? QTextCursor::Start : QTextCursor::End);
    }
    setTextCursor(c);
}

void RichTextSurface::selectAllText()
{
    QTextCursor c = textCursor();
    c.select(QTextCursor::Document);
    setTextCursor(c);
}

void RichTextSurface::emitUpdate()
{
    if (!m_silent && onUpdate)
        onUpdate();
}

// Applies change to the marks of each run between from and to. Runs are clipped to the range: for
// a run at 5 to 15 and a range of 8 to 12, just 8 to 12 gets the new format. Characters are
// neither added nor removed, so positions held by the caller stay valid.
void RichTextSurface::changeMarks(int from, int to, const std::function<Json(const Json&)>& change)
{
    QTextCursor c(document());
    c.beginEditBlock();
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int start = std::max(from, f.position());
            const int end = std::min(to, f.position() + f.length());
            if (start >= end)
                continue;
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            c.setCharFormat(
                richText::runFormat(normalizeMarks(change(richText::runMarks(f.charFormat()))), m_style));
        }
    }
    c.endEditBlock();
}

// With no selection there is no run to change, so the marks go into the format that the next typed
// text takes.
void RichTextSurface::changeStoredMarks(const std::function<Json(const Json&)>& change)
{
    setCurrentCharFormat(
        richText::runFormat(normalizeMarks(change(richText::runMarks(textCursor().charFormat()))), m_style));
}

// With a selection the mark counts as active if each run touched by it has the mark, so one bare
// run is enough to make it inactive. Runs that merely border the selection are skipped.
bool RichTextSurface::isMarkActive(const std::string& mark) const
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return hasMark(richText::runMarks(c.charFormat()), mark);
    bool all = true;
    for (QTextBlock b = document()->findBlock(c.selectionStart());
         b.isValid() && b.position() < c.selectionEnd(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= c.selectionStart() || f.position() >= c.selectionEnd())
                continue;
            all = all && hasMark(richText::runMarks(f.charFormat()), mark);
        }
    return all;
}

void RichTextSurface::toggleMark(const std::string& mark)
{
    // Decided once for the whole selection. In a partly bold selection the answer is false, so
    // toggling makes all of it bold instead of flipping run by run.
    const bool active = isMarkActive(mark);
    auto change = [&](const Json& marks) {
        return active ? removeMark(marks, mark) : addMark(marks, Json::object({ { "type", mark } }));
    };
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        changeMarks(c.selectionStart(), c.selectionEnd(), change);
    else
        changeStoredMarks(change);
}

void RichTextSurface::setTextStyle(const std::string& attribute, const Json& value)
{
    auto change = [&](const Json& marks) { return withTextStyle(marks, attribute, value); };
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        changeMarks(c.selectionStart(), c.selectionEnd(), change);
    else
        changeStoredMarks(change);
}

void RichTextSurface::unsetTextStyle(const std::string& attribute)
{
    // A null value is how withTextStyle clears an attribute.
    setTextStyle(attribute, nullptr);
}

void RichTextSurface::setTextAlign(const std::string& align)
{
    QTextCursor c = textCursor();
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    c.beginEditBlock();
    // The comparison takes in the block that starts exactly at the selection's end; with a plain
    // less-than, a caret at the start of a block would align nothing.
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        // The alignment is merged into the paragraph's attributes, so others stored there survive.
        // A paragraph with none starts from an empty object.
        Json attrs = richText::paragraphAttrs(b);
        if (!attrs.is_object())
            attrs = Json::object();
        attrs["textAlign"] = align;
        QTextBlockFormat format = b.blockFormat();
        format.setProperty(richText::ParagraphAttrsProperty, QString::fromStdString(attrs.dump()));
        QTextCursor bc(b);
        bc.setBlockFormat(format);
    }
    c.endEditBlock();
}

void RichTextSurface::toggleBulletList()
{
    QTextCursor c = textCursor();
    richText::toggleList(c, true);
}

void RichTextSurface::toggleOrderedList()
{
    QTextCursor c = textCursor();
    richText::toggleList(c, false);
}

void RichTextSurface::setParagraph()
{
    // Every text block here is already a paragraph; the key is only taken
    // so it does not reach the canvas.
}

bool RichTextSurface::sinkListItem()
{
    QTextCursor c = textCursor();
    return richText::sinkListItem(c);
}

bool RichTextSurface::liftListItem()
{
    QTextCursor c = textCursor();
    return richText::liftListItem(c);
}

void RichTextSurface::insertHardBreak()
{
    // U+2028 is Qt's line separator: it breaks the line inside the block, so the text stays one
    // paragraph or list item.
    textCursor().insertText(QString(QChar(0x2028)));
}

void RichTextSurface::undoText()
{
    document()->undo();
}

void RichTextSurface::redoText()
{
    document()->redo();
}

// Returns true when the key is used up and must not reach QTextEdit. The order matters: Enter and
// Tab are settled before the test that sends away keys without Ctrl, and undo and redo come before
// the table.
bool RichTextSurface::handleShortcut(QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool mod = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mod || shift) {
            insertHardBreak();
            return true;
        }
        const QTextBlock block = textCursor().block();
        // A block's length counts its separator, so an empty block has length 1.
        if (block.textList() && block.length() <= 1) {
            liftListItem(); // Enter on an empty item leaves the list
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Tab && !mod) {
        // The key is taken even if the item cannot sink, so Tab inserts no tab character.
        sinkListItem();
        return true;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) {
        liftListItem();
        return true;
    }
    if (!mod)
        return false;
    if (isUndoKey(event)) {
        shift ? redoText() : undoText();
        return true;
    }
    if (isRedoKey(event)) {
        redoText();
        return true;
    }
    if (alt && key == Qt::Key_0) {
        setParagraph();
        return true;
    }
    for (const ModKey& k : kModKeys) {
        if (k.key == key && (shift || !k.shift)) {
            k.run(*this);
            return true;
        }
    }
    return false;
}

void RichTextSurface::keyPressEvent(QKeyEvent* event)
{
    // The owner's hook comes first and can keep a key from both the shortcuts and the editor.
    if (onKeyDown && onKeyDown(*event)) {
        event->accept();
        return;
    }
    if (handleShortcut(*event)) {
        event->accept();
        return;
    }
    // Control characters and Ctrl combinations are left out, so Backspace or Enter cannot set off
    // an input rule.
    const bool typed = !event->text().isEmpty() && event->text()[0].isPrint()
        && !(event->modifiers() & Qt::ControlModifier);
    QTextEdit::keyPressEvent(event);
    // Run after QTextEdit has inserted the character, since the expressions end at the caret and
    // need the closing character in the text.
    if (typed)
        applyInputRules();
}

// Looks at the block's text up to the caret and applies at most one rule. The list rules are tried
// first, and not inside a list item, so "- " typed there stays text. Each conversion is one edit
// block, apart from the typed character before it.
void RichTextSurface::applyInputRules()
{
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    const QTextBlock block = c.block();
    const int caret = c.position() - block.position();
    const std::string before = block.text().left(caret).toStdString();
    std::smatch match;

    static const std::regex bullet(R"(^\s*([-+*])\s$)");
    static const std::regex ordered(R"(^(\d+)\.\s$)");
    const bool inItem = block.textList() != nullptr;
    // The expression has to match the whole text before the caret, so the list marker counts just
    // at the start of the paragraph.
    if (!inItem && std::regex_match(before, match, bullet)) {
        c.beginEditBlock();
        c.setPosition(block.position());
        c.setPosition(block.position() + caret, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        richText::wrapInList(c, true);
        c.endEditBlock();
        return;
    }
    if (!inItem && std::regex_match(before, match, ordered)) {
        // Nine digits fit an int, so a long number cannot make stoi throw: "1234567890. " starts
        // the list at 123456789.
        const int start = std::stoi(match[1].str().substr(0, 9));
        c.beginEditBlock();
        c.setPosition(block.position());
        c.setPosition(block.position() + caret, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        richText::wrapInList(c, false, start);
        c.endEditBlock();
        return;
    }
    for (const MarkRule& rule : markRules()) {
        if (!std::regex_search(before, match, rule.typed))
            continue;
        // For "a **b**" in a block at position 0, whole is 2, inner 4, innerEnd 5 and wholeEnd 7.
        const int whole = block.position() + utf16Size(before.substr(0, match.position(1)));
        const int inner = block.position() + utf16Size(before.substr(0, match.position(2)));
        const int innerEnd = inner + utf16Size(match[2].str());
        const int wholeEnd = block.position() + caret;
        // Taken before the edit, so that typing goes on with the marks the caret had, less the one
        // just applied.
        const Json storedMarks = richText::runMarks(c.charFormat());
        c.beginEditBlock();
        const int markedEnd = markBetweenMarkers(whole, inner, innerEnd, wholeEnd, rule.mark);
        c.endEditBlock();
        QTextCursor caretAfter(document());
        caretAfter.setPosition(markedEnd);
        setTextCursor(caretAfter);
        // Typing on after the closing marker is plain again.
        setCurrentCharFormat(
            richText::runFormat(normalizeMarks(removeMark(storedMarks, rule.mark)), m_style));
        return;
    }
}

// Removes both markers and marks what stood between them, returning where the marked text now
// ends. The closing marker goes first, because removing the opening one would shift the positions
// of the closing one. With 2, 4, 5, 7 it removes 5 to 7, then 2 to 4, and marks 2 to 3, so "a
// **b**" becomes "a b" with a marked b.
int RichTextSurface::markBetweenMarkers(
    int whole, int inner, int innerEnd, int wholeEnd, const std::string& mark)
{
    QTextCursor edit(document());
    edit.setPosition(innerEnd);
    edit.setPosition(wholeEnd, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.setPosition(whole);
    edit.setPosition(inner, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    const int markedEnd = innerEnd - (inner - whole);
    changeMarks(whole, markedEnd, [&](const Json& marks) {
        return addMark(marks, Json::object({ { "type", mark } }));
    });
    return markedEnd;
}

bool RichTextSurface::canInsertFromMimeData(const QMimeData* source) const
{
    // Agrees with insertFromMimeData, which takes nothing but the plain text of the source.
    return source->hasText();
}

void RichTextSurface::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    const QString text = source->text();
    const BusyCursor busy(BusyCursor::isLongText(size_t(text.size())));
    QTextCursor c = textCursor();
    // Insertion and conversions share one edit block, so a single undo takes back the whole paste.
    c.beginEditBlock();
    // The insertion replaces a selection, so the pasted text begins where the selection began.
    const int from = c.selectionStart();
    // The pasted text takes the marks in force at the cursor.
    c.insertText(text, richText::runFormat(richText::runMarks(c.charFormat()), m_style));
    const int to = c.position();
    applyPasteRules(text, from, to);
    c.endEditBlock();
    setTextCursor(c);
}

// Converts markers within the pasted range from and to, block by block. Text around the paste is
// not searched, so a marker already in the document cannot pair with a pasted one.
void RichTextSurface::applyPasteRules(const QString& pasted, int from, int to)
{
    // Every rule needs its marker in the pasted range, which holds the pasted text's characters
    // with its line ends made block ends: a long text without any is not read again.
    bool marked = false;
    for (const MarkRule& rule : markRules())
        marked = marked || pasted.contains(QLatin1Char(rule.marker));
    if (!marked)
        return;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        // Read once for the block: conversions only take markers out, so one absent stays absent.
        const QString blockText = b.text();
        for (const MarkRule& rule : markRules()) {
            if (!blockText.contains(QLatin1Char(rule.marker)))
                continue;
            // Each conversion shortens the block, so look again from its start.
            for (int guard = 0; guard < 1000; ++guard) {
                // Clips the range to this block: later blocks begin at 0, and length() - 1 leaves
                // out the block separator.
                const int blockFrom = std::max(0, from - b.position());
                const int blockTo = std::min(b.length() - 1, to - b.position());
                if (blockFrom >= blockTo)
                    break;
                const std::string text = b.text().mid(blockFrom, blockTo - blockFrom).toStdString();
                std::smatch match;
                if (text.find(rule.marker) == std::string::npos
                    || !std::regex_search(text, match, rule.pasted))
                    break;
                const int base = b.position() + blockFrom;
                const int whole = base + utf16Size(text.substr(0, match.position(1)));
                const int inner = base + utf16Size(text.substr(0, match.position(2)));
                const int innerEnd = inner + utf16Size(match[2].str());
                const int wholeEnd = base + utf16Size(text.substr(0, match.position(1) + match.length(1)));
                // The range's end moves back by the markers about to be removed, 4 for "**b**";
                // otherwise the search would run on into text after the paste.
                to -= (wholeEnd - innerEnd) + (inner - whole);
                markBetweenMarkers(whole, inner, innerEnd, wholeEnd, rule.mark);
            }
        }
    }
}

} // namespace brivo
