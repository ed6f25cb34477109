/*
 * Supplies the lists of texts that shape fields may hold. Each function builds its list on the
 * first call and returns a reference to that one copy, which stays valid until the program's
 * statics are destroyed. Order matters, because the enum readers and the schema see the texts in
 * the order written here.
 */
#include "engine/model/shapes/ShapeTables.h"

namespace brivo::ShapeTables {

const std::vector<std::string>& movable()
{
    // Repeats the Movable constants of the header, so a text changed here must be changed there
    // too; stored documents hold it as well.
    static const std::vector<std::string> t { "none", "horz", "vert", "free", "parent" };
    return t;
}

const std::vector<std::string>& sizable()
{
    static const std::vector<std::string> t { "none", "horz", "vert", "free", "ratio" };
    return t;
}

const std::vector<std::string>& fillStyle()
{
    static const std::vector<std::string> t { "none", "solid", "hachure", "cross-hatch" };
    return t;
}

const std::vector<std::string>& borderPosition()
{
    static const std::vector<std::string> t { "center", "inside", "outside" };
    return t;
}

const std::vector<std::string>& lineType()
{
    static const std::vector<std::string> t { "straight", "curve" };
    return t;
}

const std::vector<std::string>& lineEndType()
{
    static const std::vector<std::string> t { "flat", "arrow", "solid-arrow", "triangle", "triangle-filled",
        "diamond", "diamond-filled", "plus", "circle", "circle-plus", "circle-filled", "crowfoot-one",
        "crowfoot-only-one", "crowfoot-zero-one", "crowfoot-many", "crowfoot-one-many", "crowfoot-zero-many",
        "cross", "dot", "bar", "square" };
    return t;
}

const std::vector<std::string>& horzAlign()
{
    static const std::vector<std::string> t { "left", "right", "center" };
    return t;
}

const std::vector<std::string>& vertAlign()
{
    static const std::vector<std::string> t { "top", "middle", "bottom" };
    return t;
}

} // namespace brivo::ShapeTables
