/*
 * Keeps one string beside the box fields and draws no content of its own; finalize drops the
 * overlay element before calling the base class.
 */
#include "engine/model/shapes/Embed.h"

namespace brivo {

Embed::Embed()
{
    type = atom<"Embed">();
}

const FieldTable& Embed::fieldTable()
{
    static const FieldTable table(Box::fieldTable(), { field("src", &Embed::src, "", readString) });
    return table;
}

void Embed::finalize(ShapeRenderTarget* target)
{
    iframeDOM.reset();
    Box::finalize(target);
}

void Embed::renderDefault(ShapeCanvas&) { }

} // namespace brivo
