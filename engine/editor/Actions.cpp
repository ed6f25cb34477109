#include "engine/editor/Actions.h"

namespace brivo {

Actions::Actions(Editor& editor)
    : editor(editor)
{ }

} // namespace brivo
