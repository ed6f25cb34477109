/*
 * Drives the tools that create box-like shapes with simulated pointer and key input, then checks
 * the page, the undo history and the active tool. A tool is activated by name, a drag, click or
 * press makes the shape, and a finished creation counts as one "insert" step. Unless the tool is
 * locked, the editor then goes back to "Select", which is why the tests activate the tool again
 * before each new shape. The image tool differs: it asks for a file first and takes size and place
 * from the picture and the view.
 */
#include "engine/editor/tools/ImageFactoryHandler.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Text.h"
#include "tests/editor/tools/ToolInput.h"

#include <QBuffer>
#include <QImage>

namespace brivo::test {
namespace {

using BoxCreationToolsTest = ToolTest;

TEST_F(BoxCreationToolsTest, DragToolsMakeTheDraggedBoxInOneStep)
{
    // The drag covers 100 by 60. With Shift, Rectangle, Ellipse and Frame take the longer side for
    // both, giving 100 by 100, while Mirror and Icon keep the dragged size.
    struct Case {
        const char* tool;
        const char* type;
        Qt::KeyboardModifiers modifiers;
        double width, height;
    } cases[] = {
        { "Rectangle", "Rectangle", {}, 100, 60 },
        { "Ellipse", "Ellipse", {}, 100, 60 },
        { "Frame", "Frame", {}, 100, 60 },
        { "Mirror", "Mirror", {}, 100, 60 },
        { "Icon", "Icon", {}, 100, 60 },
        { "Rectangle", "Rectangle", Qt::ShiftModifier, 100, 100 },
        { "Ellipse", "Ellipse", Qt::ShiftModifier, 100, 100 },
        { "Frame", "Frame", Qt::ShiftModifier, 100, 100 },
        { "Mirror", "Mirror", Qt::ShiftModifier, 100, 60 },
        { "Icon", "Icon", Qt::ShiftModifier, 100, 60 },
    };
    for (const Case& c : cases) {
        load("");
        // Kept as text so that the undo below can be shown to restore the whole document, not just
        // to remove the shape.
        std::string before = text();
        editor().activateHandler(c.tool);
        dragFromTo({ 200, 150 }, { 300, 210 }, c.modifiers);
        ASSERT_EQ(page().children.size(), 1u) << c.tool;
        ShapePtr s = child(0);
        EXPECT_EQ(s->type, c.type);
        EXPECT_EQ(s->left, 200) << c.tool;
        EXPECT_EQ(s->top, 150) << c.tool;
        EXPECT_EQ(s->width, c.width) << c.tool;
        EXPECT_EQ(s->height, c.height) << c.tool;
        EXPECT_EQ(undoSteps(), 1u) << c.tool;
        EXPECT_EQ(lastAction(), "insert");
        EXPECT_EQ(tool(), "Select") << c.tool;
        editor().actions.undo();
        EXPECT_EQ(text(), before) << c.tool;
    }
}

TEST_F(BoxCreationToolsTest, DragBelowTwoByTwoLeavesNothingButAThinDragCounts)
{
    for (const char* name : { "Rectangle", "Ellipse", "Icon" }) {
        load("");
        editor().activateHandler(name);
        // A box of 1 by 1 is under 2 in both directions and is dropped without an undo step.
        dragFromTo({ 100, 100 }, { 101, 101 });
        EXPECT_TRUE(page().children.empty()) << name;
        EXPECT_EQ(undoSteps(), 0u) << name;
        EXPECT_EQ(tool(), "Select");

        editor().activateHandler(name);
        // Being under 2 in one direction only is not enough to be dropped: 1 by 50 stays, and its
        // width is not widened.
        dragFromTo({ 100, 100 }, { 101, 150 });
        ASSERT_EQ(page().children.size(), 1u) << name;
        EXPECT_EQ(child(0)->width, 1);
        EXPECT_EQ(child(0)->height, 50);
    }
}

TEST_F(BoxCreationToolsTest, ClickSizesAndEscape)
{
    for (const char* name : { "Frame", "Mirror", "Embed" }) {
        load("");
        editor().activateHandler(name);
        // A click has no extent to take a size from, so the shape gets 100 by 100 with its top
        // left corner at the click.
        click({ 120, 80 });
        ASSERT_EQ(page().children.size(), 1u) << name;
        EXPECT_EQ(child(0)->left, 120);
        EXPECT_EQ(child(0)->top, 80);
        EXPECT_EQ(child(0)->width, 100) << name;
        EXPECT_EQ(child(0)->height, 100) << name;
        EXPECT_EQ(undoSteps(), 1u);

        editor().activateHandler(name);
        press({ 300, 300 });
        drag({ 350, 340 });
        // Escape ends the creation while the button is still down. The release that follows must
        // neither bring the shape back nor add a step, so the counts stay at the 1 left by the
        // click.
        key(Qt::Key_Escape);
        release({ 350, 340 });
        EXPECT_EQ(page().children.size(), 1u) << name;
        EXPECT_EQ(undoSteps(), 1u) << name;
        EXPECT_EQ(tool(), "Select");
    }
}

TEST_F(BoxCreationToolsTest, TheToolLockKeepsTheTool)
{
    load("");
    editor().activateHandler("Rectangle");
    // With the lock on, one activation serves both drags, and each drag is still its own undo
    // step.
    editor().setActiveHandlerLock(true);
    dragFromTo({ 10, 10 }, { 50, 50 });
    dragFromTo({ 100, 10 }, { 150, 50 });
    EXPECT_EQ(page().children.size(), 2u);
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_EQ(tool(), "Rectangle");
}

TEST_F(BoxCreationToolsTest, FrameTakesInTheShapesWhollyInside)
{
    // The frame will cover 100..200 on both axes. "partly" runs on to x 280 and stays out, and
    // "hidden" lies inside but is invisible, so it stays out too. "g" enters as a whole, so
    // "inner" stays its child and is not listed by itself.
    load(rectJson("a", 120, 120, 20, 20) + "," + rectJson("b", 160, 160, 20, 20) + ","
        + rectJson("partly", 180, 100, 100, 20) + ","
        + rectJson("hidden", 130, 170, 10, 10, R"("visible":false)")
        + R"(,{"id":"g","type":"Group","left":110,"top":180,"width":10,"height":10,"children":[)"
        + rectJson("inner", 110, 180, 10, 10) + "]}");
    std::string before = text();
    editor().activateHandler("Frame");
    dragFromTo({ 100, 100 }, { 200, 200 });
    auto frame = std::dynamic_pointer_cast<Frame>(page().children.back());
    ASSERT_TRUE(frame);
    std::string ids;
    for (const ObjPtr& c : frame->children)
        ids += c->id + " ";
    EXPECT_EQ(ids, "a b g ");
    // Inserting the frame and moving the shapes into it share one step, so a single undo also puts
    // the children back where they were.
    EXPECT_EQ(undoSteps(), 1u);
    editor().actions.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(BoxCreationToolsTest, TextIsCreatedAtThePressAndAnnounced)
{
    load("");
    std::vector<ShapePtr> created;
    // The listener holds a reference to the local vector, so the vector has to outlive every
    // creation in this test.
    editor().factory.onCreate.addListener([&](const ShapePtr& s) { created.push_back(s); });
    editor().activateHandler("Text");
    press({ 250, 200 });
    ASSERT_EQ(page().children.size(), 1u);
    EXPECT_EQ(tool(), "Select"); // already during the press
    release({ 250, 200 });
    auto text = std::dynamic_pointer_cast<Text>(child(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->left, 250);
    EXPECT_EQ(text->top, 200);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], text);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(lastAction(), "insert");
}

TEST_F(BoxCreationToolsTest, ImageToolInsertsTheChosenFileAtTheViewCentre)
{
    load("");
    auto* handler = dynamic_cast<ImageFactoryHandler*>(editor().getHandler("Image"));
    ASSERT_TRUE(handler);
    // The size matters below: half of 400 by 300 is the 200 and 150 by which the image's corner
    // lies off the view centre.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The picture is encoded in memory, so the test needs no file on disk.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");

    int asked = 0;
    // Captured by reference in the chooser below, so assigning it later changes what the next
    // activation receives.
    std::optional<ImageFile> answer = ImageFile::fromBytes(png, "blue.png");
    ImageFileFilter seen;
    // Replaces the way the tool asks for a file: it counts the calls, keeps the filter and answers
    // at once through done.
    handler->chooser
        = [&](Editor&, const ImageFileFilter& filter, std::function<void(std::optional<ImageFile>)> done) {
              ++asked;
              seen = filter;
              done(answer);
          };
    editor().activateHandler("Image");
    EXPECT_EQ(asked, 0); // never from inside the activation
    EXPECT_EQ(tool(), "Image");
    // The question is queued at activation and only runs when the event loop turns; without this
    // call the chooser would not have been asked yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen.description, "Image files");
    EXPECT_EQ(seen.extensions, (QStringList { ".png", ".jpeg", ".jpg", ".svg", ".webp" }));
    ASSERT_EQ(page().children.size(), 1u);
    auto image = std::dynamic_pointer_cast<Image>(child(0));
    ASSERT_TRUE(image);
    Point c = editor().getCenter();
    EXPECT_EQ(image->left, c[0] - 200);
    EXPECT_EQ(image->top, c[1] - 150);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(lastAction(), "insert");
    EXPECT_EQ(tool(), "Select");

    // Two answers that give no image: no file chosen, and bytes that are not a picture. Both must
    // return to "Select" and leave the first image and its one step alone.
    for (std::optional<ImageFile> nothing :
        { std::optional<ImageFile>(), std::optional(ImageFile::fromBytes("junk", "x.png")) }) {
        answer = nothing;
        editor().activateHandler("Image");
        QCoreApplication::processEvents();
        EXPECT_EQ(page().children.size(), 1u);
        EXPECT_EQ(undoSteps(), 1u);
        EXPECT_EQ(tool(), "Select");
    }
}

} // namespace
} // namespace brivo::test
