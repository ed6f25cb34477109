/*
 * Takes a document from text to usable objects in stages. The text is checked for depth and
 * parsed, with a second parser and a rewriting pass as fallbacks; the JSON tree is then brought to
 * the current layout, and the objects built from it are repaired in place. One installer, run
 * once, registers the shape types and hands these stages to the store.
 */
#include "engine/model/format/DocFormat.h"

#include "engine/model/Geometry.h"
#include "engine/model/Id.h"
#include "engine/model/Instantiator.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/Migration.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/ShapeTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>
#include <simdjson.h>

namespace brivo {

namespace {

// Deepest nesting of the text, outside strings; stops once over the limit.
int nestingDepth(std::string_view text, int limit)
{
    // Brackets within strings do not count: [[]] gives 2, while "[[" in quotes gives 0. Past the
    // limit the result is limit + 1, whatever the true depth.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The code unit of the escape \uXXXX at i, if there is one.
std::optional<unsigned> escapedUnit(std::string_view text, size_t i)
{
    // All six characters must lie within the text, so the reads below stay in range.
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u')
        return std::nullopt;
    unsigned unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        if (!isHex(text[k]))
            return std::nullopt;
        // Setting bit 0x20 turns A-F into a-f, so both cases give 10 to 15. The digits 00e9 add up
        // to 14 * 16 + 9 = 233.
        unit = unit * 16 + unsigned(text[k] <= '9' ? text[k] - '0' : (text[k] | 0x20) - 'a' + 10);
    }
    return unit;
}

// Whether a number token out of the double's range is too large rather than
// too small: where its first significant digit stands, counted from the
// decimal point, plus its exponent.
bool overflows(std::string_view token)
{
    // For 1e400 the place is 1 and the sum 401, so it is too large. For 0.001e-400 the two zeros
    // after the point give -2 and the sum is -402, so it is too small.
    long long place = 0;
    bool significant = false, fraction = false;
    size_t i = token.starts_with('-') ? 1 : 0;
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
        if (token[i] == '.')
            fraction = true;
        else if (token[i] != '0' || significant)
            significant = true, place += fraction ? 0 : 1;
        else if (fraction)
            --place;
    }
    long long exponent = 0;
    const bool negative = i + 1 < token.size() && token[i + 1] == '-';
    for (size_t k = i + 1; k < token.size(); ++k) {
        // The cap keeps a very long exponent from overflowing the integer, and is far beyond what
        // a double can hold.
        if (token[k] >= '0' && token[k] <= '9')
            exponent = std::min(exponent * 10 + (token[k] - '0'), 1LL << 40);
    }
    return place + (negative ? -exponent : exponent) > 0;
}

// What the JSON parser refuses that JSON.parse reads: a lone surrogate escape
// (a pair cut in two, reversed or half missing), which becomes U+FFFD as the
// writer writes it, and a number past the double's range, which is infinite.
// The text is rewritten in place, each kept the same length so that errors
// still point where they point in the file; the infinities stand as zeros
// and are put back after parsing. None when there is nothing to rewrite.
std::optional<Json> parseAsJsonParseReads(std::string_view text)
{
    std::string rewritten(text);
    std::vector<std::pair<size_t, double>> infinities; // by number of the number token
    size_t numbers = 0;
    bool changed = false;
    for (size_t i = 0; i < rewritten.size(); ++i) {
        const char c = rewritten[i];
        if (c == '"') {
            // Strings are walked to their closing quote here, so digits inside them are never
            // taken for number tokens.
            for (++i; i < rewritten.size() && rewritten[i] != '"'; ++i) {
                if (rewritten[i] != '\\')
                    continue;
                const std::optional<unsigned> unit = escapedUnit(rewritten, i);
                if (!unit) {
                    // Another escape, such as \n or \", is passed over as two characters, so an
                    // escaped quote does not end the walk.
                    ++i;
                    continue;
                }
                const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
                const std::optional<unsigned> next = high ? escapedUnit(rewritten, i + 6) : std::nullopt;
                if (high && next && *next >= 0xDC00 && *next <= 0xDFFF) {
                    // A proper pair takes twelve characters: eleven here and one by the loop. It
                    // stays as written.
                    i += 11;
                } else if (*unit >= 0xD800 && *unit <= 0xDFFF) {
                    rewritten.replace(i + 2, 4, "fffd");
                    changed = true;
                    i += 5;
                } else {
                    i += 5;
                }
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < rewritten.size()
                && std::string_view("+-.eE0123456789").find(rewritten[end]) != std::string_view::npos)
                ++end;
            const std::string_view token = std::string_view(rewritten).substr(i, end - i);
            double value = 0;
            const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
            // The range error alone does not tell too large from too small, so overflows decides.
            // A number that is too small is left as it stands.
            if (ec == std::errc::result_out_of_range && ptr == token.data() + token.size()
                && overflows(token)) {
                infinities.emplace_back(numbers, token.starts_with('-') ? -INFINITY : INFINITY);
                // Spaces after a number are plain JSON whitespace, so 1e400 becomes a zero and
                // four spaces, five characters as before.
                rewritten.replace(i, token.size(), "0" + std::string(token.size() - 1, ' '));
                changed = true;
            }
            // Every number token is counted, not just the infinite ones, because the parse below
            // finds them again by this count.
            ++numbers;
            i = end - 1;
        }
    }
    if (!changed)
        return std::nullopt;
    size_t number = 0, next = 0;
    // The parser reports values in text order, so its count of numbers matches the one above. In
    // [1, 1e400, 2] the infinity is stored under 1 and replaces the second number. Returning true
    // keeps each value in the tree.
    return Json::parse(rewritten, [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::value && parsed.is_number()) {
            if (next < infinities.size() && infinities[next].first == number)
                parsed = infinities[next++].second;
            ++number;
        }
        return true;
    });
}

// The text as JSON.parse reads it.
Json parseJsonText(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        std::optional<Json> read = parseAsJsonParseReads(text);
        // With nothing rewritten a second parse would fail the same way, so the first error goes
        // on to the caller.
        if (!read)
            throw;
        return std::move(*read);
    }
}

// Outside text quoted in a message: its start only, cut at a character's boundary. A
// truncated document would otherwise be quoted from its unterminated picture string on,
// megabytes of it.
std::string quotedStart(std::string_view text)
{
    constexpr size_t QUOTE_LIMIT = 40;
    if (text.size() <= QUOTE_LIMIT)
        return std::string(text);
    size_t end = QUOTE_LIMIT;
    // A byte of the form 10xxxxxx continues a character. If the first byte left out is one, the
    // cut moves back to that character's start: a two-byte character at bytes 39 and 40 is dropped
    // whole, leaving 39 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "\u2026";
}

// The parser's message with the input it quotes ("last read: '...'") cut short.
std::string parserMessage(const std::string& what)
{
    constexpr std::string_view marker = "last read: '";
    size_t at = what.find(marker);
    if (at == std::string::npos)
        return what;
    at += marker.size();
    size_t close = what.rfind('\'');
    // A last quote that lies before the input is the marker's own opening one, so the input then
    // runs to the end of the message.
    if (close == std::string::npos || close < at)
        close = what.size();
    return what.substr(0, at) + quotedStart(std::string_view(what).substr(at, close - at))
        + what.substr(close);
}

// NUL bytes or bytes that are not UTF-8: no text editor wrote this.
bool isBinary(std::string_view text)
{
    // NUL is valid UTF-8, so it needs a test of its own.
    return text.find('\0') != std::string_view::npos || !simdjson::validate_utf8(text.data(), text.size());
}

} // namespace

void checkDocumentNesting(std::string_view text)
{
    if (nestingDepth(text, MAX_JSON_DEPTH) > MAX_JSON_DEPTH)
        throw Error("Document nested too deeply");
}

Json parseDocumentText(std::string_view text)
{
    checkDocumentNesting(text);
    // When this gives none, the parser below decides both the result and the error message.
    if (std::optional<Json> tree = parseDocumentTape(text))
        return std::move(*tree);
    try {
        return parseJsonText(text);
    } catch (const Json::parse_error& e) {
        // Binary input is ruled out first, so that its bytes are not quoted in a message.
        if (isBinary(text))
            throw Error("Invalid JSON: not a text file");
        if (text.empty())
            throw Error("Invalid JSON: the text is empty");
        // The parser counts bytes from 1 and reports one past the last when the input runs out:
        // for the two characters [1 that is byte 3.
        if (e.byte > text.size())
            throw Error("Invalid JSON: the text ends early; " + parserMessage(e.what()));
        throw Error("Invalid JSON: " + parserMessage(e.what()));
    } catch (const Json::exception& e) {
        throw Error("Invalid JSON: " + parserMessage(e.what()));
    }
}

Json convertStringToTextNode(const std::string& text, const std::string& textAlign)
{
    // Each newline starts another paragraph: "a", an empty line and "b" give three, the middle one
    // without content. Empty text still gives one paragraph, with an empty content array.
    Json doc = { { "type", "doc" }, { "content", Json::array() } };
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        Json paragraph = { { "type", "paragraph" }, { "attrs", { { "textAlign", textAlign } } } };
        if (text.empty())
            paragraph["content"] = Json::array();
        else if (!line.empty())
            paragraph["content"] = Json::array({ { { "type", "text" }, { "text", line } } });
        doc["content"].push_back(std::move(paragraph));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return doc;
}

// Changes the tree in place and returns the same object; a root that is not an object comes back
// untouched. Root type and children are settled first, since the steps after them read both.
Json& migrateDocJson(Json& json)
{
    if (!json.is_object())
        return json;
    auto type = json.find("type");
    if (type != json.end() && migration::isOlderRootType(*type))
        *type = "Doc";
    auto children = json.find("children");
    if (children == json.end() || !children->is_array()) {
        json["children"] = Json::array();
        // Adding a key can move the members of an ordered object, so the iterator is looked up
        // again. No new key is added to the root after this, which keeps it valid.
        children = json.find("children");
    }
    const bool keepsTheTree = migration::keepsTheTree(JsonSource(json));
    Json rootId = json.contains("id") ? json["id"] : Json(nullptr);
    const Json size = migration::childSizeOf(JsonSource(json));

    for (Json& child : *children) {
        if (!child.is_object())
            continue;
        if (!child.contains("size"))
            child["size"] = size;
        if (child.value("type", Json()) == "Page") {
            auto parent = child.find("parent");
            // A missing, null or empty parent counts as none; a page that names another parent
            // keeps it.
            if (parent == child.end() || parent->is_null()
                || (parent->is_string() && parent->get_ref<const std::string&>().empty()))
                child["parent"] = rootId;
        }
    }

    // The root's children move under one new page, which takes over the name and description. Only
    // these direct children get the page as parent; objects deeper down keep theirs.
    if (!keepsTheTree && json.value("type", Json()) == "Doc") {
        Json page = Json::object();
        page["id"] = newId();
        page["type"] = "Page";
        page["parent"] = rootId;
        if (json.contains("name"))
            page["name"] = json["name"];
        if (json.contains("description"))
            page["description"] = json["description"];
        Json moved = Json::array();
        for (const Json& child : *children) {
            Json copy = child;
            if (copy.is_object())
                copy["parent"] = page["id"];
            moved.push_back(std::move(copy));
        }
        page["children"] = std::move(moved);
        // The old children are replaced only after all have been copied, since this assignment
        // destroys them.
        json["children"] = Json::array({ std::move(page) });
    }

    // The walk keeps its own stack, so deep input cannot exhaust the call stack.
    std::vector<Json*> stack { &json };
    while (!stack.empty()) {
        Json* obj = stack.back();
        stack.pop_back();
        if (!obj->is_object())
            continue;
        auto text = obj->find("text");
        // Only plain strings are converted, in place, so text that is already structured stays as
        // it is. No keys are added during the walk, and the pointers on the stack stay valid.
        if (text != obj->end() && text->is_string())
            *text = migration::richTextOf(
                text->get_ref<const std::string&>(), JsonSource(*obj).find("horzAlign"));
        auto list = obj->find("children");
        if (list != obj->end() && list->is_array()) {
            // Pushed in reverse, the first child is popped first and the tree is visited in
            // document order.
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                stack.push_back(&*it);
        }
    }
    return json;
}

namespace {

void repairConnector(Connector& c)
{
    for (Point* anchor : { &c.tailAnchor, &c.headAnchor }) {
        // NaN is the one value that differs from itself, and a clamp would let it through. So 1.4
        // becomes 1, -0.2 becomes 0 and NaN becomes 0.
        for (double& v : *anchor)
            v = v == v ? std::clamp(v, 0.0, 1.0) : 0;
    }
    // A path with two or more points is kept, and so is its box.
    if (c.path.size() >= 2)
        return;
    // An unattached end of an empty path has no point to stand on.
    if (c.path.empty() && (!c.headShape() || !c.tailShape()))
        c.path = { { 0, 0 }, { 100, 100 } };
    else
        c.path = { c.getTailAnchorPoint(), c.getHeadAnchorPoint() };
    // The box always spans the path.
    Rect r = geometry::boundingRect(c.path);
    // The rectangle holds left and top, then right and bottom, so the size is their difference.
    // The default path gives a box at 0, 0 that is 100 wide and 100 high.
    c.left = r[0][0];
    c.top = r[0][1];
    c.width = r[1][0] - r[0][0];
    c.height = r[1][1] - r[0][1];
}

} // namespace

void repairDoc(Obj& root)
{
    root.traverse([&](Obj& obj, Obj* holder) {
        // Errors are caught for each object, so one that cannot be repaired is logged and the walk
        // goes on.
        try {
            if (auto* c = dynamic_cast<Connector*>(&obj))
                repairConnector(*c);
            // The nesting decides: an object's parent must be the one that holds it. The root has
            // no holder in this walk, so its parent is left alone.
            if (&obj != &root && obj.parent != holder)
                obj.parent = holder;
        } catch (const std::exception& e) {
            log::error("Error fixing object: " + toJsonText(obj.toJSON()) + " " + e.what());
        }
    });
}

void installDocumentFormat()
{
    static std::once_flag once;
    // Later calls do nothing, and a call from another thread waits until the first has finished.
    // If the setup throws, the next call tries again.
    std::call_once(once, [] {
        registerShapeTypes(shapeInstantiator());
        DocumentFormat format;
        format.migrateDocJson = [](Json& json) { migrateDocJson(json); };
        format.repairDoc = [](Obj& root) {
            // The repair itself accepts any object as root; the check that it is a document is
            // made here, for loads through the store.
            if (!dynamic_cast<Doc*>(&root))
                throw Error("Not a document");
            repairDoc(root);
        };
        format.loadDocJson = loadDocumentTree;
        Store::setDocumentFormat(std::move(format));
    });
}

std::shared_ptr<Doc> newDocument()
{
    auto doc = std::make_shared<Doc>();
    auto page = std::make_shared<Page>();
    page->name = "Page 1";
    // Both links are set by hand: the page points to its document, and the document's children
    // hold the page.
    page->parent = doc.get();
    doc->children.push_back(page);
    return doc;
}

} // namespace brivo
