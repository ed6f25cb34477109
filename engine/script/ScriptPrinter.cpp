/*
 * Turns a script value into text by walking it recursively and appending to a single UTF-16
 * buffer. Lists, vectors, maps and atoms re-enter print for what they hold, with a NestingGuard
 * alive for the length of each such level, and a completed print ends by checking how far the
 * buffer has grown since the budget was last charged. The readably flag affects strings alone:
 * quoted and escaped when set, raw when not. The UTF-8 variant converts the finished UTF-16 text.
 */
#include "engine/script/ScriptPrinter.h"

#include "engine/script/NumberText.h"
#include "engine/script/ScriptContext.h"
#include "engine/script/Utf.h"

namespace brivo::script {

namespace {

class Printer {
public:
    explicit Printer(bool readably)
        : readably_(readably)
    { }

    void print(const ScriptValue& value)
    {
        using K = ScriptValueKind;
        switch (value.type) {
        case K::List:
            sequence(value, u'(', u')');
            break;
        case K::Vector:
            sequence(value, u'[', u']');
            break;
        case K::HashMap: {
            NestingGuard guard;
            const auto& map = static_cast<const ScriptHashMap&>(value);
            out_.push_back(u'{');
            // Shared by both loops, so a space also falls between the last keyword entry and the
            // first string entry, as in {:a 1 "b" 2}.
            bool first = true;
            for (const auto& [keyword, entry] : map.keywordMap) {
                separate(first);
                out_.push_back(u':');
                out_ += keyword->text;
                out_.push_back(u' ');
                print(*entry);
            }
            for (const auto& [key, entry] : map.stringMap) {
                separate(first);
                string(key);
                out_.push_back(u' ');
                print(*entry);
            }
            out_.push_back(u'}');
            break;
        }
        case K::Number: {
            const std::string text = numberToString(static_cast<const ScriptNumber&>(value).v);
            // Widens each char to one UTF-16 unit, which is right only for ASCII text.
            out_.append(text.begin(), text.end());
            break;
        }
        case K::String:
            string(static_cast<const ScriptString&>(value).v);
            break;
        case K::Nil:
            out_ += u"nil";
            break;
        case K::Boolean:
            out_ += static_cast<const ScriptBoolean&>(value).v ? u"true" : u"false";
            break;
        case K::Symbol:
            out_ += static_cast<const ScriptSymbol&>(value).text;
            break;
        case K::Keyword:
            // A keyword's text is kept without its colon, so the colon is put back here.
            out_.push_back(u':');
            out_ += static_cast<const ScriptKeyword&>(value).text;
            break;
        case K::Function:
            out_ += u"#<function>";
            break;
        case K::Atom: {
            NestingGuard guard;
            out_ += u"(atom ";
            print(*static_cast<const ScriptAtom&>(value).v);
            out_.push_back(u')');
            break;
        }
        case K::HostObject:
            out_.push_back(u'(');
            for (const char* c = kHostObjectWord; *c; ++c)
                out_.push_back(char16_t(*c));
            out_ += u" [object Object])";
            break;
        }
        charge();
    }

    // Call it last: it moves the buffer out but leaves charged_ as it was, so a further print
    // would measure growth from the wrong point.
    std::u16string take() { return std::move(out_); }

private:
    void sequence(const ScriptValue& value, char16_t open, char16_t close)
    {
        NestingGuard guard;
        out_.push_back(open);
        bool first = true;
        for (const auto& element : items(value)) {
            separate(first);
            print(*element);
        }
        out_.push_back(close);
    }

    void separate(bool& first)
    {
        if (!first)
            out_.push_back(u' ');
        first = false;
    }

    void string(const std::u16string& text)
    {
        if (!readably_) {
            out_ += text;
            return;
        }
        out_.push_back(u'"');
        // These three escapes are ones that readAtom undoes, so a"b prints as "a\"b" and reads
        // back unchanged. Other characters, tabs included, go out raw.
        for (char16_t c : text) {
            if (c == u'\\')
                out_ += u"\\\\";
            else if (c == u'"')
                out_ += u"\\\"";
            else if (c == u'\n')
                out_ += u"\\n";
            else
                out_.push_back(c);
        }
        out_.push_back(u'"');
    }

    // Printed text is charged to the budget as it grows, so a list holding
    // one long string a million times cannot fill the memory.
    void charge()
    {
        const std::size_t grown = out_.size() - charged_;
        // Smaller growth waits for a later call, which keeps budget calls rare. With 300 units
        // written, 300 are charged; at 500 the growth is 200 and nothing happens; at 560 it is 260
        // and is charged. The subtraction relies on out_ never shrinking while printing.
        if (grown >= 256) {
            ScriptBudget::chargeElements(grown);
            charged_ = out_.size();
        }
    }

    bool readably_;
    std::u16string out_;
    std::size_t charged_ = 0;
};

} // namespace

std::u16string printScriptValue(const ScriptValue& value, bool readably)
{
    Printer printer(readably);
    printer.print(value);
    return printer.take();
}

std::string printScriptValueUtf8(const ScriptValue& value, bool readably)
{
    return toUtf8(printScriptValue(value, readably));
}

} // namespace brivo::script
