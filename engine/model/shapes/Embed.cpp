#include "engine/model/shapes/Embed.h"

namespace brivo {

Embed::Embed()
{
    type = "Embed";
}

const FieldTable& Embed::fieldTable()
{
    static const FieldTable table(Box::fieldTable(), { field("src", &Embed::src, "", readString) });
    return table;
}

void Embed::renderDefault(ShapeCanvas&) { }

} // namespace brivo
