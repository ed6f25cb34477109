/*
 * Parses script source into values in two passes. The whole text is first cut into tokens, then a
 * recursive descent over a ScriptReader, which is the token list plus a position, builds one form.
 * readForm picks the case by peeking at the token, and readSequence calls it again for each
 * element; whatever is neither a bracket nor a prefix ends in readAtom. The text length is charged
 * to ScriptBudget before tokenizing, and malformed input is reported by throwing ScriptError.
 */
#include "engine/script/ScriptReader.h"

#include "engine/script/ScriptContext.h"
#include "engine/script/ScriptError.h"
#include "engine/script/Utf.h"

#include <charconv>

namespace brivo::script {

namespace {

// The white space of the script grammar (ECMAScript's \s).
bool isSpace(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// The characters ~, ^ and @ count as word characters, so they are split off only at the start of a
// token: a@b stays one token, while @b becomes two.
bool isWordChar(char16_t c)
{
    switch (c) {
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'(':
    case u')':
    case u'\'':
    case u'"':
    case u'`':
    case u',':
    case u';':
        return false;
    default:
        return !isSpace(c);
    }
}

// Scans a string token from its opening quote; returns the end and whether
// a closing quote ended it.
std::size_t scanString(std::u16string_view text, std::size_t start, bool& closed)
{
    std::size_t i = start + 1;
    const std::size_t n = text.size();
    while (i < n) {
        // A backslash takes the next unit with it, so an escaped quote does not end the string.
        // Before a line break or at the end of the text it stops the scan, and the string counts
        // as unclosed.
        if (text[i] == u'\\') {
            if (i + 1 < n && !isLineBreak(text[i + 1])) {
                i += 2;
                continue;
            }
            break;
        }
        if (text[i] == u'"')
            break;
        ++i;
    }
    closed = i < n && text[i] == u'"';
    return closed ? i + 1 : i;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// -?[0-9]+ or -?[0-9]+\.[0-9]+ and nothing else.
bool isNumberToken(std::u16string_view token)
{
    // So -5 and 1.25 are numbers, while -, 1., .5 and 1e3 are not and fall through to symbols in
    // readAtom.
    std::size_t i = token.size() > 0 && token[0] == u'-' ? 1 : 0;
    const std::size_t startDigits = i;
    while (i < token.size() && isDigit(token[i]))
        ++i;
    if (i == startDigits)
        return false;
    if (i == token.size())
        return true;
    if (token[i] != u'.')
        return false;
    const std::size_t startFraction = ++i;
    while (i < token.size() && isDigit(token[i]))
        ++i;
    return i > startFraction && i == token.size();
}

ValueRef symbolNamed(const char* name)
{
    return ScriptSymbol::get(name);
}

// Expands reader shorthand into an ordinary two-element list: 'x becomes (quote x).
ValueRef wrap(const char* head, ValueRef form)
{
    return makeList(Values { symbolNamed(head), std::move(form) });
}

} // namespace

std::vector<std::u16string> tokenize(std::u16string_view text)
{
    std::vector<std::u16string> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        // Commas separate tokens just as white space does and leave no token behind.
        while (i < n && (isSpace(text[i]) || text[i] == u','))
            ++i;
        if (i >= n)
            break;
        const char16_t c = text[i];
        std::size_t end = i;
        // Must be tested before the single ~, or ~@ would be split into two tokens.
        if (c == u'~' && i + 1 < n && text[i + 1] == u'@') {
            end = i + 2;
        } else if (c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u'(' || c == u')' || c == u'\''
            || c == u'`' || c == u'~' || c == u'^' || c == u'@') {
            end = i + 1;
        } else if (c == u'"') {
            bool closed = false;
            end = scanString(text, i, closed);
        } else if (c == u';') {
            // A comment runs up to the line break and yields no token; the break itself is then
            // skipped as white space.
            while (i < n && !isLineBreak(text[i]))
                ++i;
            continue;
        } else {
            while (end < n && isWordChar(text[end]))
                ++end;
        }
        if (end == i)
            break;
        tokens.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

ScriptReader::ScriptReader(std::vector<std::u16string> t)
    : tokens(std::move(t))
{ }

// The pointer refers into the tokens vector, so it stays good while position moves but not if the
// vector is changed.
const std::u16string* ScriptReader::peek() const
{
    return position < tokens.size() ? &tokens[position] : nullptr;
}

const std::u16string* ScriptReader::next()
{
    return position < tokens.size() ? &tokens[position++] : nullptr;
}

ValueRef readScript(std::u16string_view text)
{
    ScriptBudget::chargeReading(text.size());
    ScriptReader reader(tokenize(text));
    return readForm(reader);
}

ValueRef readScript(std::string_view utf8Text)
{
    // Over-long text fails before it is converted: count its UTF-16 units.
    std::size_t units = 0;
    for (char c : utf8Text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes add nothing, and a lead byte of a four-byte sequence adds a second
        // unit for the surrogate pair. The bytes C3 A9 count as 1, and F0 9F 98 80 as 2.
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    ScriptBudget::chargeReading(units);
    const std::u16string text = toUtf16(utf8Text);
    ScriptReader reader(tokenize(text));
    return readForm(reader);
}

ValueRef readForm(ScriptReader& reader)
{
    NestingGuard guard;
    const std::u16string* token = reader.peek();
    // Empty or comment-only text arrives here too; readAtom turns the missing token into the
    // "unexpected EOF" error.
    if (!token)
        return readAtom(reader);
    if (*token == u"(")
        return readSequence(reader, ScriptValueKind::List, u"(", u")");
    if (*token == u"[")
        return readSequence(reader, ScriptValueKind::Vector, u"[", u"]");
    if (*token == u"{")
        return readSequence(reader, ScriptValueKind::HashMap, u"{", u"}");
    static const std::pair<std::u16string_view, const char*> prefixes[] = {
        { u"'", "quote" },
        { u"`", "quasiquote" },
        { u"~", "unquote" },
        { u"~@", "splice-unquote" },
        { u"@", "deref" },
    };
    for (const auto& [text, head] : prefixes) {
        if (*token == text) {
            reader.next();
            return wrap(head, readForm(reader));
        }
    }
    if (*token == u"^") {
        reader.next();
        // The metadata comes first in the source but last in the call: ^{:a 1} [2] becomes
        // (with-meta [2] {:a 1}). The two reads must keep this order.
        ValueRef meta = readForm(reader);
        ValueRef form = readForm(reader);
        return makeList(Values { symbolNamed("with-meta"), std::move(form), std::move(meta) });
    }
    return readAtom(reader);
}

ValueRef readSequence(
    ScriptReader& reader, ScriptValueKind kind, std::u16string_view open, std::u16string_view close)
{
    const std::u16string* first = reader.next();
    if (!first || *first != open) {
        throw ScriptError(
            "unexpected token " + (first ? toUtf8(*first) : std::string()) + ", expected " + toUtf8(open));
    }
    Values elements;
    for (;;) {
        const std::u16string* token = reader.peek();
        if (!token)
            throw ScriptError("unexpected EOF");
        // The closing token is only peeked at here, so that it is never read as an element; it is
        // consumed after the loop.
        if (*token == close)
            break;
        elements.push_back(readForm(reader));
    }
    reader.next();
    if (kind == ScriptValueKind::List)
        return makeList(std::move(elements));
    if (kind == ScriptValueKind::Vector)
        return makeVector(std::move(elements));
    // The elements are taken as alternating keys and values. The map constructor throws on an odd
    // count, and a repeated key keeps its last value.
    return makeRef<ScriptHashMap>(Args(elements));
}

ValueRef readAtom(ScriptReader& reader)
{
    const std::u16string* next = reader.next();
    if (!next)
        throw ScriptError("unexpected EOF");
    const std::u16string& token = *next;
    if (isNumberToken(token)) {
        const std::string ascii(token.begin(), token.end());
        double value = 0;
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        return makeNumber(value);
    }
    if (token[0] == u'"') {
        bool closed = false;
        const std::size_t end = scanString(token, 0, closed);
        // An unterminated string still reaches this point as a token, because tokenize ignores the
        // closed flag; rescanning the token finds it out.
        if (!closed || end != token.size())
            throw ScriptError("expected '\"', got EOF");
        std::u16string text;
        text.reserve(token.size());
        // The bounds leave out both quotes. The scan above has shown that each backslash is
        // followed by another unit before the closing quote, so the extra step stays inside the
        // token. Only \n changes meaning; any other escaped unit stands for itself.
        for (std::size_t i = 1; i + 1 < token.size(); ++i) {
            if (token[i] == u'\\') {
                ++i;
                text.push_back(token[i] == u'n' ? u'\n' : token[i]);
            } else {
                text.push_back(token[i]);
            }
        }
        return makeString(std::move(text));
    }
    // The colon is dropped, so :a is interned under the name a.
    if (token[0] == u':')
        return ScriptKeyword::get(toUtf8(std::u16string_view(token).substr(1)));
    if (token == u"nil")
        return nil();
    if (token == u"true")
        return makeBoolean(true);
    if (token == u"false")
        return makeBoolean(false);
    return ScriptSymbol::get(toUtf8(token));
}

} // namespace brivo::script
