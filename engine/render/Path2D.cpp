#include "engine/render/Path2D.h"

#include "engine/render/SvgPath.h"

namespace brivo {

Path2D::Path2D(std::string_view svgPathData)
    : path(parseSvgPath(svgPathData))
    , pathData(svgPathData)
{ }

} // namespace brivo
