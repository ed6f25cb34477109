/*
 * Checks what the shape factory produces from the points and rectangles of a drawing gesture. One
 * table runs the create operations and compares the shape's serialized settings with a fixed text,
 * while a listener confirms that the shape was announced exactly once. The other tests cover the
 * two events, onShapeInitialize during creation and onCreate only on an explicit triggerCreate,
 * and images, whose size comes from the loaded file and not from a gesture.
 */
#include "engine/editor/ShapeFactory.h"

#include "engine/editor/ImageLoader.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Embed.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Icon.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"
#include "tests/editor/EditorTestEnv.h"

#include <QBuffer>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace brivo::test {
namespace {

// The shape's fields that differ from its class's defaults.
std::string settings(const ShapePtr& shape)
{
    // Defaults are left out of the result, so a setting missing from an expected text is also
    // checked: the ellipse below has no "top" because its top is 0.
    Json json = shape->toJSON();
    json.erase("id");
    json.erase("parent");
    return toJsonText(json);
}

TEST(ShapeFactoryTest, EveryCreateOperationHasItsFixedSettings)
{
    installDocumentFormat();
    ShapeFactory factory;
    auto subject = std::make_shared<Rectangle>();
    // A fixed id, because references are written as ids: "tail":"S" for the connector and
    // "subject":"S" for the mirror.
    subject->id = "S";
    struct Case {
        const char* name;
        std::function<ShapePtr()> create;
        const char* expected;
    } cases[] = {
        { "rectangle",
            [&]() -> ShapePtr {
                // The two points are opposite corners, so the width is 40 - 10 = 30 and the height
                // 70 - 20 = 50.
                return factory.createRectangle({ { { 10, 20 }, { 40, 70 } } });
            },
            R"({"type":"Rectangle","left":10,"top":20,"width":30,"height":50,"wordWrap":true})" },
        { "ellipse",
            [&]() -> ShapePtr {
                return factory.createEllipse({ { { -5, 0 }, { 5, 8 } } });
            },
            R"({"type":"Ellipse","left":-5,"width":10,"height":8,"wordWrap":true})" },
        { "text at a point",
            [&]() -> ShapePtr {
                // A click gives an empty rectangle, so no width or height is written; the set-size
                // constraint is there to fit the box to its text.
                return factory.createText({ { { 7, 9 }, { 7, 9 } } });
            },
            R"({"type":"Text","left":7,"top":9,"fillStyle":"none",)"
            R"("constraints":[{"id":"set-size","width":"text-min","height":"text"}],)"
            R"("text":{"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"left"},"content":[]}]},)"
            R"("horzAlign":"left","vertAlign":"top"})" },
        { "text with lines",
            [&]() -> ShapePtr {
                // The line break splits the text into two paragraphs and does not remain as a
                // character.
                return factory.createText({ { { 0, 0 }, { 50, 20 } } }, "a\nb");
            },
            R"({"type":"Text","width":50,"height":20,)"
            R"("fillStyle":"none","constraints":[{"id":"set-size","width":"text-min","height":"text"}],)"
            R"("text":{"type":"doc","content":[)"
            R"({"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"a"}]},)"
            R"({"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"b"}]}]},)"
            R"("horzAlign":"left","vertAlign":"top"})" },
        { "anchored text", [&]() -> ShapePtr { return factory.createAnchoredText(0.25, "x"); },
            R"({"type":"Text",)"
            R"("constraints":[{"id":"anchor-on-parent"},{"id":"set-size","width":"text-min","height":"text"}],)"
            R"("anchored":true,"anchorPosition":0.25,"text":{"type":"doc","content":[)"
            R"({"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"x"}]}]},)"
            R"("horzAlign":"left","vertAlign":"top"})" },
        { "line",
            [&]() -> ShapePtr {
                // The box is computed from the path: y runs from -5 to 5, giving top -5 and height
                // 10, while the points keep the order in which they were drawn.
                return factory.createLine({ { 5, 5 }, { 25, -5 } });
            },
            R"({"type":"Line","left":5,"top":-5,"width":20,"height":10,"path":[[5,5],[25,-5]]})" },
        { "closed line",
            [&]() -> ShapePtr {
                // Closing moves the last point onto the first and adds none: (1,1) becomes (0,0)
                // and the path still has four points.
                return factory.createLine({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 1, 1 } }, true);
            },
            R"({"type":"Line","width":10,"height":10,"path":[[0,0],[10,0],[10,10],[0,0]]})" },
        { "connector",
            [&]() -> ShapePtr {
                // With no head shape given, "head" is absent, and the tail's anchor of 0.5, 0.5 is
                // the default and so absent too. Only the head's anchor differs and is written.
                return factory.createConnector(
                    subject, { 0.5, 0.5 }, nullptr, { 0, 1 }, { { 0, 0 }, { 30, 40 } });
            },
            R"({"type":"Connector","width":30,"height":40,"constraints":[{"id":"adjust-route"}],)"
            R"("path":[[0,0],[30,40]],"lineType":"curve","tail":"S","headAnchor":[0,1]})" },
        { "freehand",
            [&]() -> ShapePtr {
                // Closed like the line above, so the final (2,2) becomes (1,2).
                return factory.createFreehand({ { 1, 2 }, { 3, 6 }, { 2, 2 } }, true);
            },
            R"({"type":"Freehand","left":1,"top":2,"width":2,"height":4,"strokeWidth":8,)"
            R"("pathEditable":false,"path":[[1,2],[3,6],[1,2]]})" },
        { "highlighter",
            [&]() -> ShapePtr {
                // The same points as for the freehand, but a highlighter stays open and keeps
                // (2,2) as its end.
                return factory.createHighlighter({ { 1, 2 }, { 3, 6 }, { 2, 2 } });
            },
            R"({"type":"Highlighter","left":1,"top":2,"width":2,"height":4,"strokeColor":"#FFE629",)"
            R"("strokeWidth":28,"opacity":0.5,"pathEditable":false,"path":[[1,2],[3,6],[2,2]]})" },
        { "icon",
            [&]() -> ShapePtr {
                // The view size is independent of the box: a 28 x 28 drawing may sit in a 28 x 14
                // shape.
                return factory.createIcon({ { { 0, 0 }, { 28, 14 } } }, 28, 28, Json::array({ 1 }));
            },
            R"({"type":"Icon","width":28,"height":14,"viewWidth":28,"viewHeight":28,"data":[1]})" },
        { "frame click",
            [&]() -> ShapePtr {
                // A drag of 2 x 2 counts as a click and gives the 100 x 100 default at the first
                // point.
                return factory.createFrame({ { { 10, 10 }, { 12, 12 } } });
            },
            R"({"type":"Frame","name":"Frame","containable":true,"left":10,"top":10,"width":100,"height":100,)"
            R"("fillStyle":"none","textEditable":false})" },
        { "frame drag",
            [&]() -> ShapePtr {
                // A width of 4 is enough to count as a drag, even with no height. The size is then
                // taken as drawn, and the height of 0 is left out as a default.
                return factory.createFrame({ { { 10, 10 }, { 14, 10 } } });
            },
            R"({"type":"Frame","name":"Frame","containable":true,"left":10,"top":10,"width":4,"fillStyle":"none",)"
            R"("textEditable":false})" },
        { "mirror click with subject",
            [&]() -> ShapePtr {
                // A width of 3 is still a click, so the mirror gets the default size.
                return factory.createMirror({ { { 0, 0 }, { 3, 0 } } }, subject);
            },
            R"({"type":"Mirror","name":"Mirror","rotatable":false,"containable":true,"width":100,"height":100,)"
            R"("textEditable":false,"subject":"S"})" },
        { "embed click",
            [&]() -> ShapePtr {
                return factory.createEmbed({ { { 1, 1 }, { 1, 1 } } });
            },
            R"({"type":"Embed","left":1,"top":1,"width":100,"height":100,"textEditable":false})" },
    };
    for (const Case& c : cases) {
        std::vector<ShapePtr> announced;
        auto handle
            = factory.onShapeInitialize.addListener([&](const ShapePtr& s) { announced.push_back(s); });
        ShapePtr shape = c.create();
        // The factory is shared by the cases, while the listener refers to a vector that ends with
        // this iteration. Left registered, it would write to a destroyed vector during the next
        // create.
        handle.dispose();
        EXPECT_EQ(settings(shape), c.expected) << c.name;
        // Ends the test if the count is wrong, since the next line reads the first element.
        ASSERT_EQ(announced.size(), 1u) << c.name;
        // Compares pointers: listeners receive the very object that is returned, not a copy.
        EXPECT_EQ(announced[0], shape) << c.name;
    }
}

TEST(ShapeFactoryTest, InitializeListenersChangeTheShapeBeforeItIsReturned)
{
    ShapeFactory factory;
    factory.onShapeInitialize.addListener([](const ShapePtr& s) { s->fillColor = "$red9"; });
    // The listener's colour is already there on the returned shape, so listeners run before the
    // create call ends.
    EXPECT_EQ(factory.createRectangle({ { { 0, 0 }, { 1, 1 } } })->fillColor, "$red9");
}

TEST(ShapeFactoryTest, OnlyTriggerCreateAnnouncesACompletedShape)
{
    ShapeFactory factory;
    std::vector<ShapePtr> created;
    factory.onCreate.addListener([&](const ShapePtr& s) { created.push_back(s); });
    auto text = factory.createText({ { { 0, 0 }, { 0, 0 } } });
    // Creating a shape only initializes it, so a caller can go on changing it and announce it when
    // it is finished.
    EXPECT_TRUE(created.empty());
    factory.triggerCreate(text);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], text);
}

TEST(ShapeFactoryTest, ImageIsCentredAtItsLoadedSize)
{
    // Image loading uses Qt's picture classes, so the application object is made first.
    ensureWidgetApplication();
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "jpeg"));
    ShapeFactory factory;
    int announced = 0;
    factory.onShapeInitialize.addListener([&](const ShapePtr&) { ++announced; });
    auto file = ImageFile::fromBytes(jpeg, "photo.jpg");

    auto image = factory.createImage(file, { 100, 50 });
    EXPECT_EQ(image->width, 800);
    EXPECT_EQ(image->height, 600);
    EXPECT_EQ(image->imageWidth, 800);
    EXPECT_EQ(image->imageHeight, 600);
    // The point is the picture's centre: 100 - 800 / 2 = -300, and 50 - 600 / 2 = -250 for the
    // top.
    EXPECT_EQ(image->left, -300);
    EXPECT_EQ(image->top, -250);
    EXPECT_EQ(image->sizable, "ratio");
    EXPECT_FALSE(image->textEditable);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // without scanning the long address.
    EXPECT_EQ(image->imageData.rfind("data:image/jpeg;base64,", 0), 0u);

    // Limits passed by the caller replace the default ones, so the same file now gives a larger
    // shape.
    auto large = factory.createImage(file, { 0, 0 }, { 1.0, 1600, 1600 });
    EXPECT_EQ(large->width, 1600);
    EXPECT_EQ(large->height, 1200);
    EXPECT_EQ(announced, 2);

    EXPECT_THROW(factory.createImage(ImageFile::fromBytes("junk", "junk.png"), { 0, 0 }), Error);
    // Loading fails before the shape is announced, so listeners never see an image without a
    // picture.
    EXPECT_EQ(announced, 2);
}

} // namespace
} // namespace brivo::test
