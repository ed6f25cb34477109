#include "ScreenTestEnv.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/editor/StylesStore.h"
#include "app/ui/editor/Toolbar.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "engine/editor/Editor.h"
#include "engine/editor/EditorOptions.h"
#include "engine/editor/tools/Handler.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

using app::Json;

TEST(StylesStoreTest, PresetsFollowTheLastStyleAndKeepTheirEnvelope)
{
    testing::MemoryStorage storage;
    StylesStore styles(&storage);
    const Json rect = styles.getStyleProps("Rectangle");
    EXPECT_EQ(rect["fillColor"], "$background");
    EXPECT_EQ(rect["fontFamily"], "Tessaline");
    EXPECT_EQ(styles.getStyleProps("Text")["fillColor"], "$transparent");
    EXPECT_EQ(styles.getStyleProps("Frame")["fillColor"], "$transparent");
    EXPECT_EQ(styles.getStyleProps("Connector")["headEndType"], "arrow");
    EXPECT_EQ(styles.getStyleProps("Highlighter"),
        (Json { { "strokeWidth", 28 }, { "strokeColor", "$yellow9" }, { "opacity", 0.5 } }));
    EXPECT_TRUE(styles.getStyleProps("Group").empty());

    styles.setStyleProps("Rectangle", Json { { "strokeColor", "$red9" }, { "fontColor", "$red9" } });
    for (const char* type : { "Rectangle", "Ellipse", "Line", "Frame", "Connector" })
        EXPECT_EQ(styles.getStyleProps(type)["strokeColor"], "$red9") << type;
    for (const char* type : { "Rectangle", "Ellipse", "Text", "Frame" })
        EXPECT_EQ(styles.getStyleProps(type)["fontColor"], "$red9") << type;

    // Values that would make shapes invisible never become presets.
    styles.setStyleProps(
        "Rectangle", Json { { "strokeWidth", 0 }, { "opacity", 0 }, { "fillColor", "$transparent" } });
    EXPECT_EQ(styles.getStyleProps("Rectangle")["strokeWidth"], 2);
    EXPECT_EQ(styles.getStyleProps("Rectangle")["opacity"], 1);
    EXPECT_EQ(styles.getStyleProps("Rectangle")["fillColor"], "$background");

    // A frame's fill leaves the rectangles alone.
    styles.setStyleProps("Frame", Json { { "fillColor", "$red4" } });
    EXPECT_EQ(styles.getStyleProps("Rectangle")["fillColor"], "$background");
    // A mixed selection changes the common preset only.
    styles.setStyleProps(std::nullopt, Json { { "strokeWidth", 4 }, { "headEndType", "arrow" } });
    EXPECT_EQ(styles.getStyleProps("Line")["strokeWidth"], 4);
    EXPECT_EQ(styles.getStyleProps("Line")["headEndType"], "flat");
    // The freehand preset takes only its own fields.
    styles.setStyleProps("Freehand", Json { { "opacity", 0.3 }, { "strokeWidth", 12 } });
    EXPECT_EQ(styles.getStyleProps("Freehand")["opacity"], 1);
    EXPECT_EQ(styles.getStyleProps("Freehand")["strokeWidth"], 12);

    const Json stored = Json::parse(storage.items.at("styles"));
    EXPECT_EQ(stored["version"], 0);
    EXPECT_EQ(stored["state"].size(), 7u);
    EXPECT_EQ(stored["state"].begin().key(), "commonStyle");

    testing::MemoryStorage versionOne;
    versionOne.items["styles"] = R"({"state":{"commonStyle":{"strokeWidth":9}},"version":1})";
    StylesStore ignored(&versionOne);
    EXPECT_EQ(ignored.getStyleProps("Rectangle")["strokeWidth"], 2) << "another version is not used";
}

struct ToolbarTest : ::testing::Test, testing::ScreenEnv {
    app::FormattedKeysStore keys;
    Editor editor { nullptr, toolOptions() };

    // The tools as the toolbar knows them, with their default locks.
    static EditorOptions toolOptions()
    {
        EditorOptions options;
        for (const auto& group : TOOLBAR_GROUPS)
            for (const ToolbarTool& tool : group) {
                const std::string id = tool.id;
                const bool locked = id == "Hand" || id == "Eraser" || id == "Freehand" || id == "Highlighter";
                options.handlers.push_back(std::make_unique<Handler>(id, HandlerOptions { locked }));
            }
        options.defaultHandlerId = "Select";
        return options;
    }

    ToolbarTest()
    {
        keys.setFormattedKeys({ { "tool:select", "V" }, { "tool:rectangle", "R" }, { "tool:ellipse", "O" },
            { "tool:freehand", "P" } });
        editor.onActiveHandlerChange.addListener(
            [this](const std::string& id) { editorStore.setActiveHandler(id); });
        editor.onActiveHandlerLockChange.addListener(
            [this](bool on) { editorStore.setActiveHandlerLock(on); });
        editor.newDoc();
        editor.activateDefaultHandler();
    }
};

TEST_F(ToolbarTest, ToolButtonsDriveTheEditorAndShowItsState)
{
    Toolbar toolbar(&editorStore, &keys, [this] { return &editor; });
    toolbar.show();
    EXPECT_EQ(
        kit::Tooltip::of(toolbar.toolButton("Ellipse"))->text(), QString::fromUtf8("Ellipse (Oval) ⎯ O"));
    EXPECT_EQ(kit::Tooltip::of(toolbar.toolButton("Select"))->text(), QString::fromUtf8("Select ⎯ V"));
    EXPECT_TRUE(toolbar.toolButton("Select")->isPressed());
    EXPECT_EQ(kit::Tooltip::of(toolbar.lockToggle())->text(), "Lock Active Tool");

    QTest::mouseClick(toolbar.toolButton("Rectangle"), Qt::LeftButton);
    EXPECT_EQ(editor.getActiveHandler()->id, "Rectangle");
    EXPECT_TRUE(toolbar.toolButton("Rectangle")->isPressed());
    EXPECT_FALSE(toolbar.toolButton("Select")->isPressed());
    EXPECT_FALSE(toolbar.lockToggle()->isPressed());

    QTest::mouseClick(toolbar.toolButton("Rectangle"), Qt::LeftButton);
    EXPECT_EQ(editor.getActiveHandler()->id, "Rectangle") << "pressing the pressed tool keeps it";
    EXPECT_TRUE(toolbar.toolButton("Rectangle")->isPressed());

    QTest::mouseClick(toolbar.lockToggle(), Qt::LeftButton);
    EXPECT_TRUE(editor.getActiveHandlerLock());
    EXPECT_EQ(kit::Tooltip::of(toolbar.lockToggle())->text(), "Unlock Active Tool");

    QTest::mouseClick(toolbar.toolButton("Freehand"), Qt::LeftButton);
    EXPECT_TRUE(toolbar.lockToggle()->isPressed()) << "freehand is locked by default";
}

} // namespace
} // namespace brivo::ui
