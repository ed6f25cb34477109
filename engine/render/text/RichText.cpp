/*
 * Turns the JSON nodes of a rich text into plain text and supplies string helpers that the layout
 * uses. convertTextNodeToString walks a node recursively through collectString and
 * collectChildren, which append to one output string in document order. Trimming and unit parsing
 * go through decodeAt and nonWhiteSpan, which read UTF-8 code points instead of bytes, so
 * multi-byte white space counts too. No call leaves state for the next, and a malformed node adds
 * no text instead of raising an error.
 */
#include "engine/render/text/RichText.h"

#include <algorithm>
#include <charconv>

namespace brivo::textLayout {

namespace {

const std::string& nodeType(const Json& node)
{
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::string none;
    if (!node.is_object())
        return none;
    auto it = node.find("type");
    return it != node.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

const Json* nodeContent(const Json& node)
{
    if (!node.is_object())
        return nullptr;
    auto it = node.find("content");
    return it != node.end() && it->is_array() ? &*it : nullptr;
}

// Decodes the code point starting at text[i]; returns its length in bytes (1 for bad bytes).
int decodeAt(const std::string& text, size_t i, char32_t& cp)
{
    auto c = static_cast<unsigned char>(text[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (len == 1 || i + len > text.size()) {
        cp = c;
        return 1;
    }
    // The mask keeps the payload bits of the lead byte: a length of 3 gives 0xff >> 4 = 0x0f, its
    // low four bits. Each following byte then adds six more.
    cp = c & (0xff >> (len + 1));
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    return len;
}

bool isJsWhiteSpace(char32_t cp)
{
    switch (cp) {
    case 0x09:
    case 0x0a:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x20:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
    case 0xfeff:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200a;
    }
}

// Byte offsets of the first and one past the last non-white code point.
std::pair<size_t, size_t> nonWhiteSpan(const std::string& text)
{
    // Starting values that cross: a text that is empty or all white space ends with first >= last,
    // which the trim functions take as empty.
    size_t first = text.size(), last = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        int len = decodeAt(text, i, cp);
        if (!isJsWhiteSpace(cp)) {
            first = std::min(first, i);
            last = i + len;
        }
        i += len;
    }
    return { first, last };
}

void collectString(const Json& node, std::string& out);

void collectChildren(const Json& node, std::string& out)
{
    if (const Json* content = nodeContent(node))
        for (const Json& child : *content)
            collectString(child, out);
}

void collectString(const Json& node, std::string& out)
{
    if (node.is_string()) {
        out += node.get_ref<const std::string&>();
        return;
    }
    const std::string& type = nodeType(node);
    if (type == "doc") {
        // Gathered apart from out, so that trimming removes the newline after the last paragraph
        // but leaves what the caller had already collected.
        std::string inner;
        collectChildren(node, inner);
        out += trimWhiteSpace(inner);
    } else if (type == "paragraph") {
        collectChildren(node, out);
        out += '\n';
    } else if (type == "bulletList" || type == "orderedList") {
        const Json* content = nodeContent(node);
        if (!content)
            return;
        int number = 1;
        for (const Json& item : *content) {
            out += type == "bulletList" ? std::string("- ") : std::to_string(number++) + " ";
            collectString(item, out);
        }
    } else if (type == "listItem") {
        collectChildren(node, out);
    } else if (type == "text") {
        auto it = node.find("text");
        if (it != node.end() && it->is_string())
            out += it->get_ref<const std::string&>();
    }
}

} // namespace

// The pieces joined again give the text exactly: "a-b c" becomes "a-", "b " and "c". A second
// blank in a row is a piece of its own, and an empty text gives no pieces.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '-') {
            pieces.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
}

double stripUnit(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return -1;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "px") != 0)
        return -1;
    // A browser's parseFloat: leading white space, then the longest number prefix.
    std::string number = trimWhiteSpace(text.substr(0, text.size() - 2));
    double result = 0;
    const char* begin = number.data();
    // from_chars accepts a minus sign but no plus, so the plus is stepped over: "+12.5px" gives
    // 12.5.
    if (!number.empty() && number[0] == '+')
        ++begin;
    auto [end, ec] = std::from_chars(begin, number.data() + number.size(), result);
    // With no digits to read, as in "px" alone, the result is -1. Trailing characters after a
    // number are ignored, as in "12 px".
    if (ec != std::errc() || end == begin)
        return -1;
    return result;
}

std::string convertTextNodeToString(const Json& node)
{
    std::string out;
    collectString(node, out);
    return out;
}

std::string extractTextFromShapes(std::span<const Json* const> boxTexts)
{
    std::string out;
    for (const Json* text : boxTexts) {
        if (!text)
            continue;
        // Trimmed before the test for empty, so a box holding just blank paragraphs adds no
        // separator.
        std::string plain = trimWhiteSpace(convertTextNodeToString(*text));
        if (plain.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += plain;
    }
    return out;
}

std::string trimWhiteSpace(const std::string& text)
{
    auto [first, last] = nonWhiteSpan(text);
    return first < last ? text.substr(first, last - first) : std::string();
}

// Leading white space stays unless the text has nothing else, in which case the result is empty.
std::string trimWhiteSpaceEnd(const std::string& text)
{
    auto [first, last] = nonWhiteSpan(text);
    return first < last ? text.substr(0, last) : std::string();
}

} // namespace brivo::textLayout
