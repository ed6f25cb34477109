#pragma once

// Runs a shape's "render", "outline" and "viewport" scripts with the
// bindings "shape" (read-only: fields, computed properties, queries) and
// "geometry", and for a render script "canvas" (the recording). A layer
// above may add further bindings through the hook.

#include "engine/model/core.h"
#include "engine/script/HostValue.h"

#include <functional>
#include <string>

namespace brivo {

class Shape;
class ShapeCanvas;

using ShapeScriptBindings
    = std::function<void(script::HostValue::Record& bindings, Shape& shape, ShapeCanvas* canvas)>;
void setShapeScriptBindings(ShapeScriptBindings bindings);

// The script's result as JSON; fails with the script's error. A null canvas
// binds no "canvas".
Json runShapeScript(Shape& shape, const std::string& source, ShapeCanvas* canvas);

script::HostValue jsonToHostValue(const Json& json);
Json hostValueToJson(const script::HostValue& value);

} // namespace brivo
