#pragma once

#include "engine/script/ScriptValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo::script {

std::vector<std::u16string> tokenize(std::u16string_view text);

class ScriptReader {
public:
    explicit ScriptReader(std::vector<std::u16string> tokens);
    // The token at the position, or none past the end.
    const std::u16string* peek() const;
    const std::u16string* next();

    std::vector<std::u16string> tokens;
    std::size_t position = 0;
};

// Reads exactly one form; later tokens are ignored.
ValueRef readScript(std::u16string_view text);
ValueRef readScript(std::string_view utf8Text);

ValueRef readForm(ScriptReader& reader);
ValueRef readSequence(
    ScriptReader& reader, ScriptValueKind kind, std::u16string_view open, std::u16string_view close);
ValueRef readAtom(ScriptReader& reader);

} // namespace brivo::script
