#include "engine/editor/constraints/FillTextConstraint.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/editor/constraints/PlaceholderText.h"
#include "engine/model/Transaction.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Box.h"
#include "engine/render/text/RichText.h"

namespace brivo::constraints {

using textLayout::trimWhiteSpace;

namespace {

// A word as it ends a trimmed candidate: at the start, trimmed on both
// sides; after a space, trimmed at its end.
struct Word {
    std::string first;
    std::string later;
};

// Split at every single space. Words that are only white space are left
// out: trimming the candidate would drop them anyway, so the text is the
// same, and a list of such words could never grow the text.
std::vector<Word> wordsOf(const std::string& text)
{
    std::vector<Word> words;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!trimWhiteSpace(word).empty())
            words.push_back({ trimWhiteSpace(word), textLayout::trimWhiteSpaceEnd(word) });
        start = end + 1;
    }
    return words;
}

} // namespace

ArgSchema fillTextSchema()
{
    return ArgSchema({ { "text", ArgRule::Type::String, "", {} } });
}

bool fillText(Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry)
{
    auto* box = dynamic_cast<Box*>(shape.get());
    if (!box)
        return false;
    // One definition of white space for the blank test and the trimming.
    const std::string given = trimWhiteSpace(textArg(entry, "text"));
    const std::vector<Word> words = wordsOf(given.empty() ? placeholderText() : given);

    // The candidate grows in place and is cut back when it does not fit.
    std::string accepted;
    for (int i = 0; !words.empty() && i < kMaxFillWords; ++i) {
        const Word& word = words[i % words.size()];
        const size_t keep = accepted.size();
        accepted += keep == 0 ? word.first : " " + word.later;
        if (canvas) {
            const ShapeCanvas::TextMeasure m
                = measureText(canvas, *box, convertStringToTextNode(accepted, box->horzAlign));
            if (m.minWidth > box->width || m.height > box->height) {
                accepted.resize(keep);
                break;
            }
        }
    }

    const Json result = convertStringToTextNode(trimWhiteSpace(accepted), box->horzAlign);
    if (trimWhiteSpace(textLayout::convertTextNodeToString(box->text))
        == trimWhiteSpace(textLayout::convertTextNodeToString(result)))
        return false;
    return tx.assign(shape, "text", result);
}

} // namespace brivo::constraints
