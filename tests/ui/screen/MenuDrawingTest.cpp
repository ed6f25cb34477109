/*
 * Renders menus offscreen and checks their layout from the pixels rather than from widget
 * properties. The fixture loads the real menu models with key labels, and each test opens the zoom
 * drop-down through its button and the canvas menu through a context-menu event. A menu is grabbed
 * as one image, and runsOf() cuts each item's rectangle into runs of inked columns. The first run
 * is then taken as the label and the last as the key label, and their edges and greys are compared
 * between items or against fixed paddings.
 */
#include "ScreenTestEnv.h"
#include "app/core/menus/MenuModels.h"
#include "app/ui/headers/EditorHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/menus/MenuContextHost.h"
#include "app/ui/theme/Theme.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// A run of inked columns in an item, with the darkest grey it holds.
struct InkRun {
    int left;
    int right;
    // A qGray value from 0 to 255, where lower is darker.
    int darkest;
};

// The inked column runs of `r` in `image`, split where at least 10 blank columns lie.
std::vector<InkRun> runsOf(const QImage& image, const QRect& r)
{
    // The ground colour is read one pixel inside the left edge at mid height, so that pixel must
    // be free of ink. Reading it for each item lets items with different backgrounds be measured
    // alike.
    const QColor ground = image.pixel(r.left() + 1, r.center().y());
    std::vector<InkRun> runs;
    int blank = 1000;
    for (int x = r.left(); x <= r.right(); ++x) {
        // 256 lies above every grey, so it still stands after the inner loop only if the column
        // held no ink. The summed channel difference must pass 60, which keeps faint shading from
        // counting as ink.
        int darkest = 256;
        for (int y = r.top() + 1; y < r.bottom(); ++y) {
            const QColor c = image.pixel(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue())
                > 60)
                darkest = std::min(darkest, qGray(c.rgb()));
        }
        if (darkest == 256) {
            ++blank;
            continue;
        }
        // Narrower gaps stay within one run, so the spaces between letters and words do not split
        // a label. With ink at column 20 and again at 31, columns 21 to 30 make 10 blanks and a
        // new run starts; ink at 30 would have extended the old one.
        if (blank >= 10 || runs.empty())
            runs.push_back({ x, x, darkest });
        runs.back().right = x;
        runs.back().darkest = std::min(runs.back().darkest, darkest);
        blank = 0;
    }
    return runs;
}

struct MenuDrawingTest : ::testing::Test, testing::ScreenEnv {
    MenuDrawingTest()
    {
        // Set before any menu is built, because the ink checks expect dark text on a light ground,
        // where the stronger text has the lower grey.
        Theme::instance().apply(false);
        menus.setMenus(app::MENU_MODELS(),
            std::map<std::string, std::string> { { "view:zoom-in", "Ctrl++" }, { "view:zoom-out", "Ctrl+-" },
                { "view:actual-size", "Ctrl+0" }, { "view:fit-to-screen", "Shift+1" },
                { "edit:copy", "Ctrl+C" }, { "edit:cut", "Ctrl+X" }, { "edit:paste", "Ctrl+V" },
                { "edit:duplicate", "Ctrl+D" }, { "edit:delete", "Del" }, { "edit:select-all", "Ctrl+A" },
                { "shape:group", "Ctrl+G" }, { "shape:ungroup", "Ctrl+Shift+G" },
                { "view:snap-to-grid", "Ctrl+'" } });
    }

    // Every item with a key label: the label (darker ink) starts at the item's left, the
    // key label (muted ink) ends at its right, and both line up from item to item.
    void expectLabelLeftKeyRight(QMenu& menu)
    {
        // One grab serves all items, since actionGeometry() is in the menu's own coordinates.
        // Pixels and geometry agree only at a device pixel ratio of 1.
        const QImage image = menu.grab().toImage();
        std::optional<int> labelLeft;
        std::optional<int> keyRight;
        int keyed = 0;
        for (QAction* action : menu.actions()) {
            // QMenu draws what follows a tab in the text as the key column, so the tab marks the
            // items that have a key label.
            const QString text = action->text();
            if (!text.contains('\t'))
                continue;
            ++keyed;
            SCOPED_TRACE(text.toStdString());
            const QRect r = menu.actionGeometry(action);
            const std::vector<InkRun> runs = runsOf(image, r);
            ASSERT_GE(runs.size(), 2u);
            const InkRun& label = runs.front();
            const InkRun& key = runs.back();
            EXPECT_LT(label.darkest + 20, key.darkest) << "the label comes first, in the darker colour";
            EXPECT_LT(label.left - r.left(), r.width() / 3);
            EXPECT_LE(r.right() - key.right, 16);
            // The first keyed item sets the reference edges, and the later ones may differ from it
            // by 2 px on the left and 1 px on the right.
            if (!labelLeft)
                labelLeft = label.left;
            if (!keyRight)
                keyRight = key.right;
            EXPECT_NEAR(label.left, *labelLeft, 2);
            EXPECT_NEAR(key.right, *keyRight, 1) << "key labels are right-aligned";
        }
        // Without a minimum count, a menu with no key labels would pass with nothing measured.
        EXPECT_GE(keyed, 4);
    }
};

TEST_F(MenuDrawingTest, TheZoomDropdownAndTheCanvasMenuPutLabelsLeftAndKeysRight)
{
    EditorHeader header(context(), &editorStore, &menus, {});
    header.resize(1000, 48);
    header.show();
    auto* zoom = header.findChild<kit::Button*>("Zoom");
    ASSERT_TRUE(zoom);
    QTest::mouseClick(zoom, Qt::LeftButton);
    auto* dropdown = zoom->findChild<kit::DropdownMenu*>();
    ASSERT_TRUE(dropdown && dropdown->isVisible());
    EXPECT_EQ(dropdown->layoutDirection(), Qt::LeftToRight);
    {
        SCOPED_TRACE("zoom");
        expectLabelLeftKeyRight(*dropdown);
    }
    dropdown->close();

    QWidget area;
    area.resize(300, 300);
    MenuContextHost host(&area, &menus, "context", &commands);
    area.show();
    // sendEvent() delivers the event before it returns, so the menu's visibility can be checked on
    // the next line.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), area.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(&area, &rightClick);
    ASSERT_TRUE(host.menu()->isVisible());
    {
        SCOPED_TRACE("context");
        expectLabelLeftKeyRight(*host.menu());
    }
    host.menu()->close();
}

TEST_F(MenuDrawingTest, LabelsStartAtTheItemsPaddingWithNoColumnKeptForIcons)
{
    EditorHeader header(context(), &editorStore, &menus, {});
    header.resize(1000, 48);
    header.show();
    auto* zoom = header.findChild<kit::Button*>("Zoom");
    ASSERT_TRUE(zoom);
    QTest::mouseClick(zoom, Qt::LeftButton);
    auto* dropdown = zoom->findChild<kit::DropdownMenu*>();
    ASSERT_TRUE(dropdown && dropdown->isVisible());

    QWidget area;
    area.resize(300, 300);
    MenuContextHost host(&area, &menus, "context", &commands);
    area.show();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), area.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(&area, &rightClick);
    ASSERT_TRUE(host.menu()->isVisible());

    // From the panel's outer edge: its 1 px border, its 6 px padding, the item's own padding.
    struct Case {
        const char* what;
        QMenu* menu;
        int plainLeft;
        int checkLeft;
    };
    // The expected label starts are 19 px in the drop-down and 27 px in the canvas menu. The 0 is
    // no real position, as border and padding alone take 7 px, so a checkable item in the
    // drop-down would fail the check.
    for (const Case& c : { Case { "zoom drop-down", dropdown, 1 + 6 + 12, 0 },
             Case { "canvas menu (its items are inset)", host.menu(), 1 + 6 + 20, 1 + 6 + 20 } }) {
        SCOPED_TRACE(c.what);
        const QImage image = c.menu->grab().toImage();
        int measured = 0;
        for (QAction* action : c.menu->actions()) {
            // Separators have no label to measure, and on a checked item the mark could be taken
            // for the start of the label.
            if (action->isSeparator() || action->menu() || action->isChecked())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            const std::vector<InkRun> runs = runsOf(image, c.menu->actionGeometry(action));
            ASSERT_FALSE(runs.empty());
            const int expected = action->isCheckable() ? c.checkLeft : c.plainLeft;
            // The first letter's own side bearing may add a pixel or two.
            EXPECT_GE(runs.front().left, expected);
            EXPECT_LE(runs.front().left, expected + 2);
            ++measured;
        }
        EXPECT_GE(measured, 4);
    }
    host.menu()->close();
    dropdown->close();
}

} // namespace
} // namespace brivo::ui
