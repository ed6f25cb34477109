/*
 * Loads a JSON fixture into a Store and makes its first page ready to draw. The text goes from
 * readFixtureText, where a test can still edit it, through the parser into the store, and the page
 * is then updated against a light-themed canvas. Tests reach single shapes by their padded ids.
 */
#pragma once

// The export fixture document read with the document format, and an editor
// canvas its page is recorded against.

#include "../text/TestFonts.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brivo::test {

inline std::string readFixtureText(const std::string& name)
{
    std::ifstream in(std::string(BRIVO_TEST_DATA) + "/" + name);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ids in the fixture are names padded with '_' to 21 characters.
inline std::string fixtureId(const std::string& name)
{
    // "box" gets 18 underscores; a name longer than 21 characters is cut.
    return (name + std::string(21, '_')).substr(0, 21);
}

struct PageFixture {
    // The comma expression installs the document format before the store is constructed.
    explicit PageFixture(const std::string& text = readFixtureText("export-page.json"))
        : store((installDocumentFormat(), shapeInstantiator()))
        , element(400, 300)
        , canvas(element)
    {
        // Loaded before the page is updated, so that text laid out then finds the test fonts.
        textLayout::testing::loadTestFonts();
        store.fromJSON(parseDocumentText(text));
        page = std::dynamic_pointer_cast<Page>(store.root->children.at(0));
        if (!page)
            throw std::runtime_error("no page");
        canvas.colorVariables = ThemeColorVariables::light();
        CanvasShapeTarget target(canvas);
        page->update(&target);
    }

    ShapePtr shape(const std::string& name) const
    {
        // Gives null when the object found is not a Shape.
        return std::dynamic_pointer_cast<Shape>(store.getById(fixtureId(name)));
    }

    Store store;
    std::shared_ptr<Page> page;
    RasterElement element;
    Canvas canvas; // the editor's
};

} // namespace brivo::test
