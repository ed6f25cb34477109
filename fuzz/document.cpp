// Document text: read, write, read again; the second text equals the first,
// and the text reader agrees with the tree reader.
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

using namespace brivo;

namespace {

void collectIds(const Json& json, std::map<std::string, std::string>& names)
{
    if (json.is_object()) {
        auto id = json.find("id");
        if (id != json.end() && id->is_string())
            names.emplace(id->get<std::string>(), "#" + std::to_string(names.size()));
    }
    if (json.is_structured())
        for (const Json& child : json)
            collectIds(child, names);
}

void renameIds(Json& json, const std::map<std::string, std::string>& names)
{
    if (json.is_string()) {
        auto name = names.find(json.get<std::string>());
        if (name != names.end())
            json = name->second;
    } else if (json.is_structured()) {
        for (Json& child : json)
            renameIds(child, names);
    }
}

// Objects read without an id get a fresh random one, so two reads of the same
// text agree only once ids are named in the order they appear.
std::string withoutFreshIds(Json json)
{
    std::map<std::string, std::string> names;
    collectIds(json, names);
    renameIds(json, names);
    return toJsonText(json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (installDocumentFormat(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Store store { shapeInstantiator() };
    std::string error;
    try {
        store.fromJSON(parseDocumentText(text));
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The text reader reads what the tree reader reads, and fails as it does.
    Store streamed { shapeInstantiator() };
    std::string streamedError;
    try {
        loadDocumentText(streamed, text);
    } catch (const std::exception& e) {
        streamedError = e.what();
    }
    if (streamedError != error)
        std::abort();
    if (!error.empty())
        return 0;
    const std::string first = toJsonText(store.toJSON());
    if (withoutFreshIds(streamed.toJSON()) != withoutFreshIds(store.toJSON()))
        std::abort();
    if (store.root && documentText(*store.root) != first)
        std::abort(); // the streaming writer disagrees with the tree writer
    Store again { shapeInstantiator() };
    again.fromJSON(parseDocumentText(first));
    if (toJsonText(again.toJSON()) != first)
        std::abort();
    return 0;
}
