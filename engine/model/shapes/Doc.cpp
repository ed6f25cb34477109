/*
 * Adds one number, version, with default 1, to the base class's field table.
 */
#include "engine/model/shapes/Doc.h"

namespace brivo {

Doc::Doc()
{
    type = atom<"Doc">();
}

const FieldTable& Doc::fieldTable()
{
    static const FieldTable table(Obj::fieldTable(), { field("version", &Doc::version, 1, readNumber) });
    return table;
}

} // namespace brivo
