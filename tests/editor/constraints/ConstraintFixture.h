#pragma once

// A small document (Doc > Page > shapes) read through the store, with the
// built-in constraints registered, a canvas that measures text with a
// fixed-width font, and the log captured.

#include "engine/editor/constraints/BuiltinConstraints.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/Transform.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/log.h"
#include "engine/model/operations/ConstraintResolution.h"
#include "engine/model/shapes/Box.h"
#include "engine/render/shapes/ShapeTextMeasure.h"
#include "engine/render/text/FixedFontMetrics.h"
#include "tests/model/shapes/FakeCanvas.h"

#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace brivo::test {

// Every character is half the font size wide; a line is 1.2 x the size high.
class MeasuringCanvas : public FakeCanvas {
public:
    int measured = 0;
    TextMeasure measureText(const ShapeTextBox& box) override
    {
        ++measured;
        textLayout::FixedFontMetrics metrics;
        return measureShapeText(metrics, box);
    }
};

struct LogLine {
    log::Level level;
    std::string text;
};

class ConstraintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        constraints::ensureBuiltinConstraints();
        installDocumentFormat();
        log::setSink([this](log::Level level, const std::string& text) {
            logged.push_back({ level, text });
        });
    }
    void TearDown() override
    {
        log::setSink([](log::Level, const std::string& text) { std::cerr << text << '\n'; });
    }

    // children: the JSON text of the page's shapes.
    void load(const std::string& children)
    {
        store.fromJSON(
            Json::parse(R"({"id":"D","type":"Doc","children":[{"id":"page","type":"Page","children":[)"
                + children + "]}]}"));
        // Outlines, as the editor has them after rendering.
        shape("page").update(nullptr);
    }
    std::string text() const { return toJsonText(store.toJSON()); }
    ObjPtr obj(const std::string& id) const { return store.getById(id); }
    template <class T = Shape> T& shape(const std::string& id) const
    {
        return dynamic_cast<T&>(*store.getById(id));
    }
    ObjPtr page() const { return store.getById("page"); }

    // Sets the entries on the shape and resolves the page, as one undoable
    // change; the result is whether resolution was cut short.
    bool resolveWith(const std::string& id, const Json& entries)
    {
        bool unsettled = false;
        transform.transact([&](Transaction& tx) {
            tx.assign(obj(id), "constraints", entries.is_array() ? entries : Json::array({ entries }));
            unsettled = operations::resolveAllConstraints(tx, page(), &canvas);
        });
        return unsettled;
    }
    // Runs the shape's constraints once; whether any changed something.
    bool resolveOnce(const std::string& id)
    {
        bool changed = false;
        transform.transact([&](Transaction& tx) {
            changed = operations::resolveShapeConstraints(tx, page(), obj(id), &canvas);
        });
        return changed;
    }
    std::vector<std::string> loggedTexts() const
    {
        std::vector<std::string> out;
        for (const LogLine& line : logged)
            out.push_back(line.text);
        return out;
    }

    Store store { shapeInstantiator() };
    Transform transform { store };
    MeasuringCanvas canvas;
    std::vector<LogLine> logged;
};

} // namespace brivo::test
