#pragma once

// Holds the address of a web page; on the canvas only its shadow is drawn.
// The address comes from documents: nothing here opens or loads it.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Embed : public Box {
public:
    Embed();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    std::string src;
    // The page element while shown; nothing makes one, so the page is never loaded.
    std::unique_ptr<ShapeOverlayElement> iframeDOM;

    void finalize(ShapeRenderTarget* target) override;
    void renderDefault(ShapeCanvas& canvas) override;
};

} // namespace brivo
