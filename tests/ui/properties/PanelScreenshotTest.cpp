/*
 * Selects three shapes, grabs the whole pane in the light and the dark theme and saves each
 * picture for viewing. The checks are coarse on purpose: the panel and the toolbar must hold
 * enough pixels unlike their ground, so an empty or unpainted area fails while small changes of
 * design pass.
 */
#include "PaneTestEnv.h"
#include "app/ui/editor/Toolbar.h"

namespace brivo::ui {
namespace {

struct PanelScreenshotTest : ::testing::Test, testing::PaneEnv { };

// How much of `region` of `image` is not the colour of its first pixel.
double inkShare(const QImage& image, const QRect& region)
{
    // The first pixel is taken as the ground, so the region must lie inside the image and start on
    // plain background. A 10 by 10 region with 3 other pixels gives 0.03.
    const QRgb ground = image.pixel(region.topLeft());
    int ink = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ink += image.pixel(x, y) != ground;
    return double(ink) / (region.width() * region.height());
}

TEST_F(PanelScreenshotTest, EditorWithSelectedShapesAndThePanelInBothThemes)
{
    auto a = rect(80, 80, 200, 120, { { "fillColor", "$blue4" }, { "strokeColor", "$blue9" } });
    auto b = rect(340, 160, 160, 160, { { "corners", Json::array({ 12, 12, 12, 12 }) } });
    auto c = add(editor().factory.createEllipse({ { { 140, 300 }, { 300, 420 } } }));
    editor().fitToScreen();
    select({ a, b, c });
    ASSERT_TRUE(panel().isVisible());
    for (bool dark : { false, true }) {
        stores->settings.setDarkMode(dark);
        Theme::instance().apply(dark);
        settle();
        const QImage shot = pane->grab().toImage();
        const QString name = dark ? "editor-panel-dark.png" : "editor-panel-light.png";
        shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/") + name);
        const QRect panelBox = panel().geometry();
        // A widget's own geometry is relative to its parent, so the bar is mapped to the pane,
        // whose picture is searched.
        const QRect barBox(
            pane->toolbar()->bar()->mapTo(pane.get(), QPoint(0, 0)), pane->toolbar()->bar()->size());
        // The inset of 4 keeps the sampled first pixel away from the panel's border and corners.
        EXPECT_GT(inkShare(shot, panelBox.adjusted(4, 4, -4, -4)), 0.03) << name.toStdString() << " panel";
        EXPECT_GT(inkShare(shot, barBox.adjusted(4, 4, -4, -4)), 0.03) << name.toStdString() << " toolbar";
        EXPECT_GE(testing::distinctColors(shot.copy(panelBox), 4), 4) << name.toStdString();
    }
}

} // namespace
} // namespace brivo::ui
