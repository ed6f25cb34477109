// Edit, shape and align commands, and the whole command table, on a started
// application with a headless editor and a small document.

#include "AppFixture.h"
#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::app;
using namespace brivo::app::coretest;

namespace {

// A started application with two rectangles on its page. The members are built in declaration
// order: the home folder must exist before the host and the application look up their paths, and
// the workspace needs the host.
struct Document {
    TempHome home;
    TestHost host;
    FakeWorkspace workspace { host };
    StartRun run;
    Editor editor;
    ShapePtr a, b;

    Document()
    {
        run = start(host, workspace);
        EXPECT_TRUE(run.outcome.ok()) << run.outcome.errorText();
        app().workingStateDelayMs = 0;
        app().appReady(editor);
        // Readiness is read from the state store, and the event loop has to run for as long as the
        // flag is still unset.
        waitFor([&] { return run.started->stores->appState.appReady(); });
        editor.setSize(800, 600);
        a = rectangle(10, 10);
        b = rectangle(100, 50);
        // Inserting the rectangles goes through the editor's actions, so the history is emptied
        // here. Tests then count steps from zero, and an undo reaches a command of the test rather
        // than the set-up.
        editor.transform.undoHistory.clear();
    }
    App& app() { return *run.started->app; }
    // Each rectangle is 40 by 30, so a covers 10 to 50 across and 10 to 40 down, while b covers
    // 100 to 140 across and 50 to 80 down. The two do not overlap on either axis.
    ShapePtr rectangle(double left, double top)
    {
        auto shape = std::make_shared<Rectangle>();
        shape->left = left;
        shape->top = top;
        shape->width = 40;
        shape->height = 30;
        editor.actions.insert(shape);
        return shape;
    }
    // Turns the callback of a command into a return value by running the event loop until the
    // outcome arrives. A command that never answers yields a rejected outcome, which fails the
    // checks on ok() instead of hanging the test.
    Outcome exec(const std::string& id, const Json& args = Json::object())
    {
        std::optional<Outcome> result;
        app().commands.execute(id, args, [&](Outcome o) { result = o; });
        waitFor([&] { return result.has_value(); });
        return result.value_or(Outcome::reject("no answer"));
    }
    std::size_t undoSteps() const { return editor.transform.undoHistory.size(); }
};

} // namespace

TEST(CommandTableTest, EveryCommandIsRegisteredOnceInOrderAndRunsWithItsDefaults)
{
    Document d;
    // Compared as a vector, so a command that is missing, added, repeated or registered in another
    // place fails the check. A new command has to be entered at its own position.
    const std::vector<std::string> expected = { "file:save", "file:open", "edit:undo", "edit:redo",
        "edit:delete", "edit:copy", "edit:cut", "edit:paste", "edit:duplicate", "edit:select-all",
        "edit:copy-image-to-clipboard", "shape:group", "shape:ungroup", "shape:move", "shape:move-up",
        "shape:move-down", "shape:move-left", "shape:move-right", "shape:move-up-1px", "shape:move-down-1px",
        "shape:move-left-1px", "shape:move-right-1px", "shape:toggle-lock", "shape:toggle-hide",
        "shape:toggle-container", "align:bring-to-front", "align:send-to-back", "align:bring-forward",
        "align:send-backward", "align:align-left", "align:align-right", "align:align-center",
        "align:align-top", "align:align-bottom", "align:align-middle", "align:distribute-horizontally",
        "align:distribute-vertically", "tool:select", "tool:hand", "tool:eraser", "tool:rectangle",
        "tool:ellipse", "tool:text", "tool:image", "tool:frame", "tool:connector", "tool:line",
        "tool:freehand", "tool:highlighter", "view:zoom-in", "view:zoom-out", "view:actual-size",
        "view:fit-to-screen", "view:scroll-up", "view:scroll-down", "view:scroll-left", "view:scroll-right",
        "view:scroll-to-center", "view:dark-mode", "view:snap-to-grid", "view:snap-to-objects",
        "view:toggle-sidebar", "view:show-settings", "view:file-sort", "view:show-export-image-dialog",
        "help:about", "help:keyboard-shortcuts", "help:open-dev-tools" };
    EXPECT_EQ(d.app().commands.ids(), expected);
    // The list holds 68 ids, and 68 - 2 = 66.
    EXPECT_EQ(expected.size() - 2, 66u) << "the application's own commands";

    // These two commands cannot run on an empty argument object, so the loop expects exactly this
    // refusal from them and success from the others it runs.
    const std::map<std::string, std::string> documentedErrors = {
        { "file:open", "Invalid arguments for command: \"file:open\" - Field \"filePath\": Invalid input" },
        { "view:file-sort",
            "Invalid arguments for command: \"view:file-sort\" - Field \"sortBy\": Invalid input" },
    };
    for (const std::string& id : expected) {
        if (id == "help:open-dev-tools" || id == "edit:paste" || id == "edit:copy" || id == "edit:cut")
            continue; // the host's own command and the system clipboard are not part of this document
        // Selected anew in each round, because earlier commands can delete the shape or change the
        // selection. The shared pointer keeps the shape alive even after edit:delete has taken it
        // off the page.
        d.editor.selection.select({ d.a });
        Outcome outcome = d.exec(id);
        auto error = documentedErrors.find(id);
        if (error != documentedErrors.end())
            EXPECT_EQ(outcome.errorText(), error->second) << id;
        else
            EXPECT_TRUE(outcome.ok()) << id << ": " << outcome.errorText();
    }
    // Values of the wrong type must be refused and not converted: the text "1" is no number for
    // dx, and the number 1 is no shape id. For a list the message also gives the position of the
    // bad element, hence shapeIdArray.0.
    for (std::string id : { "edit:delete", "shape:group", "align:align-left", "shape:move" }) {
        const Json bad = id == "shape:move" ? Json { { "dx", "1" } } : Json { { "shapeIdArray", { 1 } } };
        const std::string field = id == "shape:move" ? "dx" : "shapeIdArray.0";
        EXPECT_EQ(d.exec(id, bad).errorText(),
            "Invalid arguments for command: \"" + id + "\" - Field \"" + field + "\": Invalid input");
    }
}

TEST(EditCommandsTest, DeleteWithAnEmptyListAndRefusedIds)
{
    Document d;
    d.editor.selection.select({ d.a });
    // An empty list is not the same as a missing one. It does not fall back to the selection, so
    // nothing is deleted and both shapes stay on the page, yet the selection is still cleared.
    Outcome deleted = d.exec("edit:delete", { { "shapeIdArray", Json::array() } });
    ASSERT_TRUE(deleted.ok()) << deleted.errorText();
    EXPECT_EQ(deleted.get(), Json::array());
    EXPECT_EQ(d.editor.selection.size(), 0u);
    EXPECT_EQ(d.editor.getCurrentPage()->children.size(), 2u);

    const std::string pageId = d.editor.getCurrentPage()->id;
    const std::string docId = d.editor.getDoc()->id;
    // The page and the document have real ids, but these commands must refuse them with the same
    // message as an id that does not exist.
    for (const std::string& id : { pageId, docId, std::string("nope") }) {
        // The valid id of a comes first in the list, so the refusal has to cover the whole
        // command. A command that handled ids one by one would already have changed a before it
        // met the bad one.
        for (const char* command : { "edit:delete", "align:align-left", "shape:ungroup" })
            EXPECT_EQ(d.exec(command, { { "shapeIdArray", { d.a->id, id } } }).errorText(),
                "Shape not found: shapeId=" + id)
                << command;
        EXPECT_EQ(d.exec("shape:move", { { "shapeId", id }, { "dx", 5 } }).errorText(),
            "Shape not found: shapeId=" + id);
    }
    // After all the refusals the shape count, the position of a and the single page are as they
    // were.
    EXPECT_EQ(d.editor.getCurrentPage()->children.size(), 2u);
    EXPECT_EQ(d.a->left, 10);
    EXPECT_EQ(d.editor.getPages().size(), 1u);

    // Without arguments the command takes the selection. One undo brings back both shapes, so
    // their deletion is a single step.
    d.editor.selection.select({ d.a, d.b });
    ASSERT_TRUE(d.exec("edit:delete").ok());
    EXPECT_TRUE(d.editor.getCurrentPage()->children.empty());
    ASSERT_TRUE(d.exec("edit:undo").ok());
    EXPECT_EQ(d.editor.getCurrentPage()->children.size(), 2u);
}

TEST(EditCommandsTest, GridMovesFollowTheGridSize)
{
    Document d;
    d.editor.selection.select({ d.a });
    // The move takes left from 10 to 0 with the grid size the editor starts with.
    ASSERT_TRUE(d.exec("shape:move-left").ok());
    EXPECT_EQ(d.a->left, 0);
    // The grid has separate steps for each axis. Moving up uses the second one, so top goes from
    // 10 to 5; a step of 20 would have given -10.
    d.editor.setGridSize({ 20, 5 });
    ASSERT_TRUE(d.exec("shape:move-up").ok());
    EXPECT_EQ(d.a->top, 5);
    // The 1px commands ignore the grid, so left goes from 0 to 1 although the horizontal step is
    // now 20.
    ASSERT_TRUE(d.exec("shape:move-right-1px").ok());
    EXPECT_EQ(d.a->left, 1);
    // A given shapeId wins over the selection: b moves from 50 to 57, while the selected a keeps
    // its top of 5. The omitted dx is accepted.
    ASSERT_TRUE(d.exec("shape:move", { { "shapeId", d.b->id }, { "dy", 7 } }).ok());
    EXPECT_EQ(d.b->top, 57);
    EXPECT_EQ(d.a->top, 5);
    // With nothing selected the move still succeeds and changes no shape.
    d.editor.selection.deselectAll();
    ASSERT_TRUE(d.exec("shape:move-down").ok());
    EXPECT_EQ(d.a->top, 5);
}

TEST(EditCommandsTest, DistributingTheSelectionOrdersTheSelection)
{
    // On the command's own axis the third shape starts between the other two: 10, 60, 100 across
    // or 10, 30, 50 down. On the other axis it lies beyond both, at 200 or 300, so sorting by the
    // wrong axis would give a, b, middle and fail.
    struct Case {
        const char* command;
        double cLeft, cTop; // where the third shape starts, between a and b on the command's axis
    } cases[] = {
        { "align:distribute-horizontally", 60, 200 },
        { "align:distribute-vertically", 300, 30 },
    };
    for (const Case& c : cases) {
        // A new document for each case keeps the positions left by one distribution out of the
        // next.
        Document d;
        ShapePtr middle = d.rectangle(c.cLeft, c.cTop);
        // The shapes are selected in the reverse of their positions, so the expected order a,
        // middle, b can only come from sorting.
        d.editor.selection.select({ d.b, middle, d.a });
        ASSERT_TRUE(d.exec(c.command).ok()) << c.command;
        EXPECT_EQ(d.editor.selection.getShapes(), (ShapeList { d.a, middle, d.b })) << c.command;

        // Named shapes are distributed without touching the selection's order.
        d.editor.selection.select({ d.b, middle, d.a });
        ASSERT_TRUE(d.exec(c.command, { { "shapeIdArray", { d.b->id, middle->id, d.a->id } } }).ok());
        EXPECT_EQ(d.editor.selection.getShapes(), (ShapeList { d.b, middle, d.a })) << c.command;
    }
}

TEST(EditCommandsTest, TogglesGroupAndDuplicate)
{
    Document d;
    // Starts from a mixed pair, with a locked and b not. The first toggle must unlock both;
    // flipping each shape by itself would leave b locked. The two changes together add one undo
    // step.
    d.a->enable = false;
    d.editor.selection.select({ d.a, d.b });
    const std::size_t before = d.undoSteps();
    ASSERT_TRUE(d.exec("shape:toggle-lock").ok());
    EXPECT_TRUE(d.a->enable);
    EXPECT_TRUE(d.b->enable);
    EXPECT_EQ(d.undoSteps(), before + 1);
    // Now that neither is locked, the second toggle locks both.
    ASSERT_TRUE(d.exec("shape:toggle-lock").ok());
    EXPECT_FALSE(d.a->enable);
    EXPECT_FALSE(d.b->enable);
    ASSERT_TRUE(d.exec("shape:toggle-hide").ok());
    EXPECT_FALSE(d.a->visible);
    ASSERT_TRUE(d.exec("edit:undo").ok());
    EXPECT_TRUE(d.a->visible);

    d.editor.selection.select({ d.a });
    // Grouping a single shape is not an error: the command succeeds with null as its result.
    Outcome one = d.exec("shape:group");
    ASSERT_TRUE(one.ok());
    EXPECT_TRUE(one.get().is_null());
    // The document's id exists, but it is not accepted as the parent of a group.
    EXPECT_EQ(d.exec("shape:group",
                   { { "shapeIdArray", { d.a->id, d.b->id } }, { "parentId", d.editor.getDoc()->id } })
                  .errorText(),
        "Parent not found: parentId=" + d.editor.getDoc()->id);
    // Both ids are unknown here, and the message names the shape, which fixes the order of the
    // checks: shapes first, then the parent.
    EXPECT_EQ(
        d.exec("shape:group", { { "shapeIdArray", { "nope" } }, { "parentId", "also-nope" } }).errorText(),
        "Shape not found: shapeId=nope");
    // The result is the id of the new group, which must lead to a Group object in the store.
    Outcome grouped = d.exec("shape:group", { { "shapeIdArray", { d.a->id, d.b->id } } });
    ASSERT_TRUE(grouped.ok()) << grouped.errorText();
    ASSERT_TRUE(grouped.get().is_string());
    EXPECT_TRUE(std::dynamic_pointer_cast<Group>(d.editor.store.getById(grouped.get().get<std::string>())));

    // The result must have one entry, not one for each of the two shapes inside the group.
    Outcome copies = d.exec("edit:duplicate", { { "dx", 0 }, { "dy", 0 } });
    ASSERT_TRUE(copies.ok()) << copies.errorText();
    EXPECT_EQ(copies.get().size(), 1u);
}

TEST(EditCommandsTest, SvgImageCopyCarriesFontRulesAndLeavesTheClipboard)
{
    Document d;
    // The font store is filled first because the exported SVG is expected to carry its face rules.
    d.run.started->stores->fonts.fetchFonts(BUILTIN_FONTS());
    // A known text shows whether the SVG export, which hands back its image as the result, also
    // writes to the clipboard.
    QGuiApplication::clipboard()->setText("kept");
    Outcome svg = d.exec("edit:copy-image-to-clipboard", { { "format", "image/svg+xml" } });
    ASSERT_TRUE(svg.ok()) << svg.errorText();
    const std::string text = svg.get().get<std::string>();
    EXPECT_NE(text.find("<svg"), std::string::npos) << text.substr(0, 80);
    // The list stores this face under ./fonts/, and the export must turn that into an address on
    // the website so that the image also works outside the application.
    EXPECT_NE(text.find(std::string(WEBSITE_URL) + "/fonts/Archivo-Thin.ttf"), std::string::npos);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

    // Without a format the command returns binary image data and also puts an image on the
    // clipboard.
    Outcome png = d.exec("edit:copy-image-to-clipboard", { { "shapeIdArray", { d.a->id } } });
    ASSERT_TRUE(png.ok()) << png.errorText();
    ASSERT_TRUE(png.get().is_binary());
    EXPECT_GT(png.get().get_binary().size(), 8u);
    // The clipboard is polled, so the image may arrive after the command has answered.
    ASSERT_TRUE(waitFor([] { return !QGuiApplication::clipboard()->image().isNull(); }));
}
