// Document text: read, write, read again; the second text equals the first,
// and the text reader agrees with the tree reader.
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace brivo;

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
    if (toJsonText(streamed.toJSON()) != first)
        std::abort();
    if (store.root && documentText(*store.root) != first)
        std::abort(); // the streaming writer disagrees with the tree writer
    Store again { shapeInstantiator() };
    again.fromJSON(parseDocumentText(first));
    if (toJsonText(again.toJSON()) != first)
        std::abort();
    return 0;
}
