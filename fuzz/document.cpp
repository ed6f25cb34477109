// Document text: read, write, read again; the second text equals the first.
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
    try {
        store.fromJSON(parseDocumentText(text));
    } catch (const std::exception&) {
        return 0;
    }
    const std::string first = toJsonText(store.toJSON());
    if (store.root && documentText(*store.root) != first)
        std::abort(); // the streaming writer disagrees with the tree writer
    Store again { shapeInstantiator() };
    again.fromJSON(parseDocumentText(first));
    if (toJsonText(again.toJSON()) != first)
        std::abort();
    return 0;
}
