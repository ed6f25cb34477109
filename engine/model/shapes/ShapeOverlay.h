#pragma once

// Elements shown over the canvas beside shapes, such as the link badge. The
// model keeps only their handles; the view that shows the canvas makes
// them. Destroying a handle removes its element.

#include "engine/model/core.h"

#include <memory>
#include <string>

namespace brivo {

class ShapeOverlayHost;

class ShapeOverlayElement {
public:
    virtual ~ShapeOverlayElement() = default;
};

class ShapeLinkBadge : public ShapeOverlayElement {
public:
    // rect in screen pixels of the canvas; link is its title and address.
    virtual void place(const Rect& rect, const std::string& link) = 0;

    // The host that made the badge.
    ShapeOverlayHost* host = nullptr;
};

class ShapeOverlayHost {
public:
    virtual ~ShapeOverlayHost() = default;
    virtual std::unique_ptr<ShapeLinkBadge> createLinkBadge() = 0;
    // A document point in screen pixels of the canvas.
    virtual Point documentToScreen(const Point& point) const = 0;
};

} // namespace brivo
