// A person's first session: the program starts on Drafts, a new file is drawn with every
// tool of the toolbar and edited with the pointer and the keys; the auto-save writes it,
// and the next start shows the same drawing.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/editor/tools/ImageFactoryHandler.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/FrameNameInplaceEditor.h"
#include "engine/view/TextInplaceEditor.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace brivo::e2e {
namespace {

// Drives one long session through the real window with pointer and keys, then starts a second
// program on the same home and compares the two. The home and the clock belong to the fixture and
// outlive both programs, which is how the second finds the settings and files of the first. Each
// step works on the shapes the earlier ones left behind, so the coordinates and the order of steps
// depend on each other. A map of shape ids and types grows along the way and is finally held
// against the saved file.
struct DrawingScenario : ::testing::Test {
    Home home;
    TestClock clock;

    // Where a document point is on the canvas now.
    static QPoint onScreen(Program& p, double x, double y)
    {
        // The origin is added before scaling: with origin (10, 20) and scale 2, the document point
        // (100, 50) lands on pixel (220, 140). A result is good only until the next scroll, zoom
        // or move of the shape, so callers ask again each time.
        const Point origin = p.editor().getOrigin();
        const double scale = p.editor().getScale();
        return QPoint(int(std::lround((x + origin[0]) * scale)), int(std::lround((y + origin[1]) * scale)));
    }
    static std::vector<ShapePtr> topShapes(Program& p)
    {
        // Keeps the order of the page's children and leaves out those that are not shapes.
        std::vector<ShapePtr> shapes;
        for (const auto& child : p.page().children)
            if (auto s = std::dynamic_pointer_cast<Shape>(child))
                shapes.push_back(s);
        return shapes;
    }
    static ShapePtr lastShape(Program& p)
    {
        // Gives the shape just made, as long as new shapes are appended at the end of the page. An
        // empty page gives null.
        auto shapes = topShapes(p);
        return shapes.empty() ? nullptr : shapes.back();
    }
    static std::set<std::string> selectedIds(Program& p)
    {
        std::set<std::string> ids;
        for (const ShapePtr& s : p.editor().selection.getShapes())
            ids.insert(s->id);
        return ids;
    }
    // The document without where its pages were last scrolled to.
    static Json withoutView(Json doc)
    {
        // The document came in by value, so the caller's copy keeps its origins.
        for (Json& page : doc["children"])
            page.erase("pageOrigin");
        return doc;
    }
    static std::string activeTool(Program& p)
    {
        Handler* h = p.editor().getActiveHandler();
        return h ? h->id : std::string();
    }
    // A small picture on disk, in a colour no tool draws with.
    QString pictureFile() const
    {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor(0xd0, 0x30, 0x90));
        const QString path = home.path() + "/picture.png";
        image.save(path);
        return path;
    }
    // Opens a new file from the folder view as the first start shows it.
    static void newFileFromDrafts(Program& p, const Home& home)
    {
        // A failed assertion here leaves only this function; the test must look at HasFatalFailure
        // afterwards.
        ui::AppRoot& r = p.root();
        ASSERT_TRUE(p.waitForFolderView()) << "without a working file the folder view is shown";
        EXPECT_EQ(r.folderHeader()->folder()->tag, "drafts");
        EXPECT_TRUE(QDir(home.drafts()).exists());
        ASSERT_TRUE(p.openNewFile());
        EXPECT_TRUE(p.workingFile().startsWith(home.drafts()));
        EXPECT_TRUE(QFile::exists(p.workingFile()));
    }
};

TEST_F(DrawingScenario, EveryToolThenEditsThenAutoSaveAndTheNextStartShowsTheSame)
{
    // These outlive the block below, because the second start is compared with them after the
    // first program is gone.
    Json onDisk;
    QString file;
    QImage before;
    size_t topCount = 0;
    std::map<std::string, std::string> drawn; // id → type
    {
        Program p(home, clock);
        ASSERT_TRUE(p.start());
        newFileFromDrafts(p, home);
        if (HasFatalFailure())
            return;
        Editor& editor = p.editor();

        // The number taken is how many page children the new shape absorbs. The frame is drawn
        // with 2: from four children (rectangle, ellipse, text, picture) the page goes to 4 + 1 -
        // 2 = 3. The tool is checked before the drag, so a tool that was not chosen is told apart
        // from a drag that drew nothing.
        auto drawBox = [&](const QString& tool, QPoint from, QPoint to, const char* type, int taken = 0) {
            ASSERT_TRUE(p.chooseTool(tool));
            ASSERT_EQ(activeTool(p), tool.toStdString()) << "after " << drawn.size() << " shapes";
            const size_t before = p.page().children.size();
            p.drag(from, to);
            ASSERT_EQ(p.page().children.size(), before + 1 - taken) << tool.toStdString();
            ShapePtr made = lastShape(p);
            EXPECT_EQ(made->type, type);
            drawn[made->id] = made->type;
        };

        // Boxes by dragging.
        drawBox("Rectangle", { 120, 100 }, { 240, 180 }, "Rectangle");
        // The shape itself is kept, not a copy, so later steps read its position and size as they
        // are then.
        const ShapePtr box1 = lastShape(p);
        drawBox("Ellipse", { 300, 100 }, { 420, 180 }, "Ellipse");
        const ShapePtr ellipse = lastShape(p);
        if (HasFatalFailure())
            return;
        // The drag is 120 pixels and the width is in document units. At scale 1.5 the box should
        // be 80 wide, and 80 / 120 * 1.5 = 1.
        EXPECT_NEAR(box1->width / 120.0 * editor.getScale(), 1.0, 0.1) << "the box is as wide as the drag";

        // Text typed in place: the press opens the editor over the canvas.
        ASSERT_TRUE(p.chooseTool("Text"));
        p.click({ 140, 260 });
        Program::settle();
        // Keys go to the widget with the focus, so typing has to wait for the text editor to get
        // it.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<QTextEdit*>(QApplication::focusWidget()); }, 3000))
            << "the text editor takes the keys";
        p.type("Hello board");
        // Escape ends the editing and keeps the text, as the checks below require.
        p.key(Qt::Key_Escape);
        Program::settle();
        ShapePtr text = lastShape(p);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->type, "Text");
        EXPECT_NE(text->toJSON().dump().find("Hello board"), std::string::npos) << text->toJSON().dump();
        drawn[text->id] = text->type;

        // A picture from a file: the tool asks for it when chosen.
        const QString picture = pictureFile();
        auto* imageTool = dynamic_cast<ImageFactoryHandler*>(editor.getHandler("Image"));
        ASSERT_NE(imageTool, nullptr);
        // Replaces the file dialog with a fixed answer. It is given from the event loop, after
        // this call has returned, so the path and the callback are captured by value.
        imageTool->chooser
            = [picture](Editor&, const ImageFileFilter&, std::function<void(std::optional<ImageFile>)> done) {
                  QTimer::singleShot(0, [done, picture] { done(ImageFile::fromPath(picture)); });
              };
        const size_t beforeImage = p.page().children.size();
        ASSERT_TRUE(p.chooseTool("Image"));
        // Choosing the tool is enough to place the picture; it comes in later, so the count is
        // polled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.page().children.size() == beforeImage + 1; }, 5000));
        ShapePtr image = lastShape(p);
        EXPECT_EQ(image->type, "Image");
        drawn[image->id] = image->type;
        // Out of the way of what comes next.
        {
            // Takes hold of the picture by its middle, wherever it was placed.
            const QPoint at = onScreen(p, image->left + image->width / 2, image->top + image->height / 2);
            ASSERT_TRUE(p.chooseTool("Select"));
            p.drag(at, { 560, 560 }, {}, 6);
            Program::settle();
        }

        // A frame drawn around the rectangle and the ellipse takes both in.
        drawBox("Frame", { 100, 80 }, { 440, 210 }, "Frame", 2);
        const ShapePtr frame = lastShape(p);
        if (HasFatalFailure())
            return;
        // Its name is edited in place at once; Enter keeps it.
        FrameNameInplaceEditor& frameName = p.pane().composite()->frameNameInplaceEditor();
        // Both conditions matter: until the name field has the focus, Return would go to another
        // widget.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frameName.isOpen() && qobject_cast<QLineEdit*>(QApplication::focusWidget()); },
            3000));
        p.key(Qt::Key_Return);
        EXPECT_FALSE(frameName.isOpen());
        {
            std::set<std::string> inside;
            for (const auto& child : frame->children)
                inside.insert(child->id);
            // Compared as sets, so the order of the children in the frame does not count.
            EXPECT_EQ(inside, (std::set<std::string> { box1->id, ellipse->id }))
                << "the frame holds both shapes";
        }

        // Two boxes joined by a connector.
        drawBox("Rectangle", { 120, 340 }, { 200, 400 }, "Rectangle");
        const ShapePtr boxA = lastShape(p);
        drawBox("Rectangle", { 340, 340 }, { 420, 400 }, "Rectangle");
        const ShapePtr boxB = lastShape(p);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(p.chooseTool("Connector"));
        // Runs from the middle of box A, (160, 370), to the middle of box B, (380, 370), so each
        // end attaches to a box: the tail where the drag began and the head where it ended.
        p.drag({ 160, 370 }, { 380, 370 }, {}, 8);
        ShapePtr connector = lastShape(p);
        ASSERT_EQ(connector->type, "Connector");
        drawn[connector->id] = connector->type;
        {
            const Json c = connector->toJSON();
            EXPECT_EQ(c.value("tail", ""), boxA->id) << c.dump();
            EXPECT_EQ(c.value("head", ""), boxB->id) << c.dump();
        }

        // A line click by click, ended with Enter.
        ASSERT_TRUE(p.chooseTool("Line"));
        const size_t beforeLine = p.page().children.size();
        // Each click sets one point, and the pointer moves there first as a hand would. Enter ends
        // the line without adding a point, which is why the path has exactly three.
        p.click({ 520, 100 });
        p.moveTo({ 600, 140 });
        p.click({ 600, 140 });
        p.moveTo({ 560, 200 });
        p.click({ 560, 200 });
        p.key(Qt::Key_Return);
        Program::settle();
        ASSERT_EQ(p.page().children.size(), beforeLine + 1);
        ShapePtr line = lastShape(p);
        EXPECT_EQ(line->type, "Line");
        EXPECT_EQ(line->toJSON()["path"].size(), 3u) << line->toJSON().dump();
        drawn[line->id] = line->type;

        // Freehand and highlighter strokes.
        for (const char* tool : { "Freehand", "Highlighter" }) {
            ASSERT_TRUE(p.chooseTool(tool));
            // The wave swings 19 pixels either way, so the strokes keep to 241–279 and 281–319 and
            // do not overlap.
            const int y = std::string(tool) == "Freehand" ? 260 : 300;
            const size_t before = p.page().children.size();
            p.moveTo({ 500, y });
            p.press({ 500, y });
            // The last step reaches x = 500 + 20 * 8 = 660, where the button is released.
            for (int i = 1; i <= 20; ++i)
                p.moveTo({ 500 + i * 8, y + int(20 * std::sin(i / 3.0)) });
            p.release({ 660, y });
            ASSERT_EQ(p.page().children.size(), before + 1) << tool;
            ShapePtr stroke = lastShape(p);
            EXPECT_EQ(stroke->type, tool);
            drawn[stroke->id] = stroke->type;
        }
        drawn[frame->id] = "Frame";
        drawn[box1->id] = "Rectangle";
        drawn[ellipse->id] = "Ellipse";
        drawn[boxA->id] = "Rectangle";
        drawn[boxB->id] = "Rectangle";

        // The rubber band selects the two boxes and their connector.
        ASSERT_TRUE(p.chooseTool("Select"));
        // The band encloses both boxes, which lie between (120, 340) and (420, 400), and the
        // connector between them. The strokes end above it and begin to the right of it.
        p.drag({ 100, 320 }, { 450, 420 }, {}, 6);
        EXPECT_EQ(selectedIds(p), (std::set<std::string> { boxA->id, boxB->id, connector->id }));

        // Moving box A alone by dragging it.
        p.click({ 700, 600 });
        EXPECT_TRUE(selectedIds(p).empty()) << "a click on nothing clears the selection";
        const double leftA = boxA->left, topA = boxA->top;
        // Starts inside box A and goes 30 pixels right and 20 up. The shape moves by that distance
        // divided by the scale, so at scale 2 it would be 15 and 10 units.
        p.drag({ 150, 360 }, { 180, 340 }, {}, 6);
        EXPECT_NEAR(boxA->left - leftA, 30 / editor.getScale(), 2.0);
        EXPECT_NEAR(boxA->top - topA, -20 / editor.getScale(), 2.0);
        EXPECT_EQ(selectedIds(p), (std::set<std::string> { boxA->id }));

        // Resizing it by its bottom right corner.
        {
            const double w = boxA->width, h = boxA->height;
            // Worked out after the move, since the corner has gone with the box.
            const QPoint corner = onScreen(p, boxA->left + boxA->width, boxA->top + boxA->height);
            p.drag(corner, corner + QPoint(40, 20), {}, 6);
            EXPECT_NEAR(boxA->width - w, 40 / editor.getScale(), 2.0);
            EXPECT_NEAR(boxA->height - h, 20 / editor.getScale(), 2.0);
        }

        // Rotating box B by the handle beyond its top left corner.
        {
            p.click(onScreen(p, boxB->left + boxB->width / 2, boxB->top + boxB->height / 2));
            ASSERT_EQ(selectedIds(p), (std::set<std::string> { boxB->id }));
            // The handle is 12 screen pixels out from the corner on both axes, whatever the scale,
            // so the offset is taken after the conversion.
            const QPoint handle = onScreen(p, boxB->left, boxB->top) - QPoint(12, 12);
            const QPoint centre = onScreen(p, boxB->left + boxB->width / 2, boxB->top + boxB->height / 2);
            // A quarter turn clockwise about the centre.
            const QPoint d = handle - centre;
            // With y pointing down, (x, y) becomes (-y, x) in a clockwise quarter turn. For a box
            // of 80 by 60 at scale 1, d is (-52, -42) and the target is (42, -52), beyond the top
            // right corner.
            const QPoint turned = centre + QPoint(-d.y(), d.x());
            p.moveTo(handle);
            p.press(handle);
            // A stop halfway through the turn, the mean of start and end: in the same example (-5,
            // -47) from the centre.
            p.moveTo(centre + QPoint(d.x() / 2 - d.y() / 2, d.y() / 2 + d.x() / 2));
            p.moveTo(turned);
            p.release(turned);
            EXPECT_NEAR(boxB->rotate, 90, 2) << "rotated a quarter turn";
        }

        // Grouping the two boxes with the keys, then aligning a group's neighbours.
        p.click(onScreen(p, boxA->left + 10, boxA->top + 10));
        // Box B is clicked in its middle because the turn leaves that point in place while the
        // corners move.
        p.click(onScreen(p, boxB->left + boxB->width / 2, boxB->top + boxB->height / 2), Qt::ShiftModifier);
        ASSERT_EQ(selectedIds(p), (std::set<std::string> { boxA->id, boxB->id }));
        const size_t beforeGroup = p.page().children.size();
        p.key(Qt::Key_G, Qt::ControlModifier);
        // Two children leave the page and the group comes in, a net loss of one.
        ASSERT_EQ(p.page().children.size(), beforeGroup - 1) << "two shapes became one group";
        ShapePtr group = lastShape(p);
        EXPECT_EQ(group->type, "Group");
        EXPECT_EQ(group->children.size(), 2u);
        drawn.erase(boxA->id);
        drawn.erase(boxB->id);
        drawn[group->id] = "Group";
        // The boxes keep their own entries beside the group, since shapes inside others are
        // counted on disk too.
        drawn[boxA->id] = "Rectangle";
        drawn[boxB->id] = "Rectangle";

        // The group and the line aligned at their tops with Alt+W.
        p.click(onScreen(p, line->left + 1, line->top + 1), Qt::ShiftModifier);
        ASSERT_EQ(selectedIds(p), (std::set<std::string> { group->id, line->id }));
        p.key(Qt::Key_W, Qt::AltModifier);
        EXPECT_NEAR(group->getBoundingRect()[0][1], line->getBoundingRect()[0][1], 0.5)
            << "aligned to the topmost";

        // Undo and redo a few steps: the document comes back exactly.
        const std::string aligned = editor.saveToJSON().dump();
        // The first undo takes back the alignment and the second the grouping, which brings the
        // page back to its count before the group.
        p.key(Qt::Key_Z, Qt::ControlModifier);
        p.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NE(editor.saveToJSON().dump(), aligned);
        EXPECT_EQ(p.page().children.size(), beforeGroup) << "the group undone";
        p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // Compared as text, so ids, order and every number must come back the same.
        EXPECT_EQ(editor.saveToJSON().dump(), aligned);
        EXPECT_TRUE(p.app().stores().editor.modified());

        // The auto-save writes the file once the person stops.
        ASSERT_TRUE(p.waitForAutoSave());
        onDisk = readDocument(p.workingFile());
        ASSERT_FALSE(onDisk.is_null()) << "the file parses";
        std::map<std::string, std::string> stored;
        // Has to reach nested shapes as well: the map expects those in the frame and the group,
        // not just the children of the page.
        for (const Json& s : shapesOf(onDisk))
            stored[s.value("id", "")] = s.value("type", "");
        EXPECT_EQ(stored, drawn) << "every shape is on disk";
        EXPECT_EQ(onDisk, editor.saveToJSON()) << "the file holds the document as it stands";

        // Closing and starting again shows the same drawing.
        p.key(Qt::Key_Escape);
        // The same key is pressed before the second picture, so both are taken in the same view.
        p.key(Qt::Key_9, Qt::ControlModifier);
        before = p.canvasImage();
        EXPECT_GE(ui::testing::distinctColors(before, 8), 8) << "the canvas shows the drawing";
        before.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/e2e-drawing-before.png"));
        file = p.workingFile();
        topCount = p.page().children.size();
        ASSERT_TRUE(p.close());
        // The Escape and Ctrl+9 pressed since the auto-save must leave the file alone.
        ASSERT_EQ(readDocument(file), onDisk) << "closing wrote nothing new";
    }

    // The block above has ended, so the first program is destroyed before this one starts on the
    // same home and clock.
    Program again(home, clock);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return again.root().view() == ui::AppRoot::View::Editor && again.workingFile() == file; },
        5000))
        << "the working file opens again";
    // The editor can be in view before the document is filled in, so the shapes are awaited
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.page().children.size() == topCount; }, 5000));
    // Compared without the page origin first, so a failure here means the drawing itself differs,
    // while a failure of the next check alone points to the view.
    EXPECT_EQ(withoutView(again.editor().saveToJSON()), withoutView(onDisk));
    EXPECT_EQ(again.editor().saveToJSON(), onDisk) << "and the page is scrolled and zoomed as it was saved";
    // The canvas needs the focus for the key to reach it.
    again.canvas().setFocus();
    again.key(Qt::Key_9, Qt::ControlModifier);
    const QImage after = again.canvasImage();
    after.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/e2e-drawing-after.png"));
    EXPECT_LT(differingShare(before, after, 24), 0.002) << "the page looks as it did";
    // Opening and looking at a file must not count as changing it.
    EXPECT_FALSE(again.app().stores().editor.modified());
}

} // namespace
} // namespace brivo::e2e
