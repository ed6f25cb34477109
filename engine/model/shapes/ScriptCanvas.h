#pragma once

// The "canvas" binding of render scripts: the shape's recording, with the
// recorder's style setters and drawing operations under their names. Every
// setter and drawing operation returns the canvas, so calls chain.

#include "engine/script/HostValue.h"

namespace brivo {

class ShapeCanvas;

class ScriptCanvas final : public script::HostObject {
public:
    explicit ScriptCanvas(ShapeCanvas& canvas)
        : canvas(canvas)
    { }
    bool hasMethod(std::string_view name) override;
    script::HostValue callMethod(std::string_view name, std::span<const script::HostValue> args) override;

    ShapeCanvas& canvas;
};

} // namespace brivo
