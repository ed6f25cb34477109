#include "engine/editor/ShapeFactory.h"

namespace brivo {

ShapeFactory::ShapeFactory(Editor& editor)
    : editor(editor)
{ }

} // namespace brivo
