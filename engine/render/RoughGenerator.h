#pragma once

#include "engine/model/core.h"
#include "engine/render/RoughDrawable.h"

#include <memory>
#include <string_view>

namespace brivo {

// Our hand-drawn figure generator. Lines wobble with the roughness and are
// drawn twice unless disableMultiStroke is set; areas are solid or hatched.
// Everything random comes from the seed, so a figure with the same settings
// is the same every time.
class RoughGenerator {
public:
    RoughGenerator();
    explicit RoughGenerator(RoughOptions defaults)
        : defaults(std::make_shared<const RoughOptions>(std::move(defaults)))
    { }

    // The generator's defaults; callers copy them and change what they pass.
    const RoughOptions& defaultOptions() const { return *defaults; }

    RoughDrawable line(double x1, double y1, double x2, double y2, const RoughOptions& o) const;
    RoughDrawable rectangle(double x, double y, double w, double h, const RoughOptions& o) const;
    RoughDrawable ellipse(double cx, double cy, double w, double h, const RoughOptions& o) const;
    RoughDrawable linearPath(const Path& points, const RoughOptions& o) const;
    RoughDrawable polygon(const Path& points, const RoughOptions& o) const;
    RoughDrawable curve(const Path& points, const RoughOptions& o) const;
    RoughDrawable arc(double cx, double cy, double w, double h, double start, double stop, bool closed,
        const RoughOptions& o) const;
    RoughDrawable path(std::string_view svgPath, const RoughOptions& o) const;

    // How many figures this generator has made.
    std::size_t figureCount() const { return figures; }

private:
    // Shared: every shape's recorder has a generator.
    std::shared_ptr<const RoughOptions> defaults;
    mutable std::size_t figures = 0;
};

} // namespace brivo
