/*
 * Drives the row that sets a line's type and its two ends, through real mouse clicks on an
 * application's widgets. Values go in through setShown and come out through onChange, which the
 * fixture collects in a list; nothing feeds a sent change back, so tests can tell what the row
 * shows from what it sends. Drawings are compared as 16 px images by the coverage of their pixels,
 * which leaves colour out of the comparison.
 */
#include "app/ui/properties/LineEndsRow.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/properties/ArrowheadIcon.h"
#include "app/ui/properties/ArrowheadPicker.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// Members are built in the order written, so ready is complete before row, a widget, is
// constructed, and it is destroyed after it.
struct LineEndsRowTest : ::testing::Test {
    testing::AppReady ready;
    LineEndsRow row;
    std::vector<Json> sent;

    void SetUp() override
    {
        row.onChange = [this](const Json& change) { sent.push_back(change); };
        row.move(300, 300); // room for the grids on every side
        row.show();
        QApplication::processEvents();
    }

    // The grid's buttons in layout order.
    static QList<kit::Button*> gridOf(ArrowheadPicker* picker)
    {
        return picker->popover()->findChildren<kit::Button*>();
    }
    // An ASSERT in a helper leaves only the helper: when the grid fails to open, the failure is
    // recorded but the calling test goes on.
    void open(ArrowheadPicker* picker)
    {
        QTest::mouseClick(picker->trigger(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(picker->popover()->isOpen());
    }
};

QImage iconImage(const QIcon& icon)
{
    // A fixed format with an alpha channel lets the helpers below read coverage from each pixel in
    // the same way.
    QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// Where the drawing's ink sits, weighted by coverage.
QPointF inkCentre(const QImage& image)
{
    double sx = 0, sy = 0, total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(image.pixel(x, y));
            // Half a pixel is added to measure from pixel centres. Pixel 0 of 16 then lies at 0.5
            // and its opposite, pixel 15, at 15.5, which add up to 16 as the half-turn test
            // expects; with bare indexes they would add up to 15.
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
            total += a;
        }
    // An empty drawing gives (0, 0) instead of dividing by zero. Two empty drawings still fail the
    // half-turn test, as 0 is then held against 16.
    return total > 0 ? QPointF(sx / total, sy / total) : QPointF();
}

// The largest difference of coverage between two drawings of the same size.
int alphaDifference(const QImage& a, const QImage& b)
{
    // Drawings of unlike size count as wholly different, which also keeps the loop from reading
    // outside b.
    if (a.size() != b.size())
        return 255;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            most = std::max(most, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return most;
}

TEST_F(LineEndsRowTest, LineTypeTogglesShowTheSharedValueAndSendOnEveryPress)
{
    row.setShown({ "curve", "flat", "arrow" });
    EXPECT_FALSE(row.straight()->isPressed());
    EXPECT_TRUE(row.curved()->isPressed());
    QTest::mouseClick(row.curved(), Qt::LeftButton); // already pressed: sent again
    QTest::mouseClick(row.straight(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Json({ { "lineType", "curve" } }));
    EXPECT_EQ(sent[1], Json({ { "lineType", "straight" } }));
    // The row shows what it is given, not what it sent.
    EXPECT_TRUE(row.curved()->isPressed());
    // With no value given, as for lines that disagree, neither toggle may look pressed.
    row.setShown({});
    EXPECT_FALSE(row.straight()->isPressed());
    EXPECT_FALSE(row.curved()->isPressed());
    EXPECT_EQ(kit::Tooltip::of(row.curved())->text(), "Curved line");
}

TEST_F(LineEndsRowTest, GridHoldsTheTwentyOneEndsInFiveColumnsWithTitleCaseTooltips)
{
    ArrowheadPicker* end = row.end();
    open(end);
    const auto buttons = gridOf(end);
    ASSERT_EQ(buttons.size(), 21);
    const struct {
        int index;
        const char* type;
        const char* tip;
    } samples[] = { { 0, "flat", "Flat" }, { 2, "solid-arrow", "Solid Arrow" },
        { 16, "crowfoot-zero-many", "Crowfoot Zero Many" }, { 20, "square", "Square" } };
    // The property holds the value that is sent, the tooltip its words with hyphens made blanks
    // and each word capitalised. Index 16 is 3 * 5 + 1, so it lies in the fourth row, second
    // column.
    for (const auto& s : samples) {
        EXPECT_EQ(buttons[s.index]->property("value").toString(), s.type);
        EXPECT_EQ(kit::Tooltip::of(buttons[s.index])->text(), s.tip);
    }
    // Five columns of 28 px buttons 2 px apart; the fifth row holds only "square".
    QList<int> columns, rows;
    // Distinct x and y positions are gathered to count columns and rows without asking the layout.
    // 21 buttons are 4 * 5 + 1, hence five of each.
    for (kit::Button* b : buttons) {
        EXPECT_EQ(b->size(), QSize(28, 28));
        if (!columns.contains(b->x()))
            columns.append(b->x());
        if (!rows.contains(b->y()))
            rows.append(b->y());
    }
    EXPECT_EQ(columns.size(), 5);
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(buttons[1]->x() - buttons[0]->x(), 30);
    EXPECT_EQ(buttons[5]->y() - buttons[0]->y(), 30);
    EXPECT_EQ(buttons[20]->x(), buttons[0]->x());
    EXPECT_EQ(buttons[20]->y(), rows.last());
    EXPECT_EQ(buttons[0]->pos() - end->popover()->contentsRect().topLeft(), QPoint(8, 8)); // the padding
    // Below the trigger, centred on it, 4 px away; the trigger keeps its ghost look.
    const QRect trigger(end->trigger()->mapToGlobal(QPoint()), end->trigger()->size());
    const QRect grid = end->popover()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge before
    // the gap of 4. A trigger with top 100 and height 28 has bottom 127, and the grid starts at
    // 132.
    EXPECT_EQ(grid.top(), trigger.bottom() + 1 + 4);
    // Centres are whole pixels, so an even and an odd width can differ by one.
    EXPECT_NEAR(grid.center().x(), trigger.center().x(), 1);
    EXPECT_EQ(end->trigger()->property("slot").toString(), "button");
    EXPECT_EQ(end->trigger()->variant(), "ghost");
}

TEST_F(LineEndsRowTest, MixedEndShowsFlatAndAChoiceClosesTheGridAndIsSentOnce)
{
    // The third value belongs to row.end(). Left empty it stands for lines whose ends differ, and
    // the trigger must then draw exactly what "flat" draws.
    row.setShown({ "straight", "flat", std::nullopt });
    EXPECT_EQ(
        alphaDifference(iconImage(row.end()->trigger()->icon()), iconImage(ArrowheadIcon::icon("flat"))), 0);
    open(row.end());
    // Grid buttons are found by object name, which is the title-case text and not the value: "Dot"
    // is clicked and "dot" is sent.
    QTest::mouseClick(row.end()->popover()->findChild<kit::Button*>("Dot"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(row.end()->popover()->isOpen());
    ASSERT_EQ(sent.size(), 1u);
    // Each chooser sends its own field alone: the end chooser headEndType, the start chooser
    // tailEndType. The other end and the line type are not repeated in the change.
    EXPECT_EQ(sent[0], Json({ { "headEndType", "dot" } }));

    open(row.start());
    QTest::mouseClick(row.start()->popover()->findChild<kit::Button*>("Circle Plus"), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], Json({ { "tailEndType", "circle-plus" } }));

    row.setShown({ "straight", "circle-plus", "dot" });
    EXPECT_EQ(
        alphaDifference(iconImage(row.end()->trigger()->icon()), iconImage(ArrowheadIcon::icon("dot"))), 0);
}

// The start chooser's trigger and every drawing of its grid point to the line's start.
TEST_F(LineEndsRowTest, StartDrawingsAreTurnedToPointLeft)
{
    row.setShown({ "straight", "arrow", "arrow" });
    const QImage right = iconImage(row.end()->trigger()->icon());
    const QImage left = iconImage(row.start()->trigger()->icon());
    EXPECT_GT(alphaDifference(right, left), 100);
    // Mirroring across both axes is the same as half a turn. Up to 8 of 255 steps of coverage are
    // allowed, because edges drawn after a turn may be smoothed a little differently.
    EXPECT_LE(alphaDifference(left, right.mirrored(true, true)), 8);
    // Turned by half a turn about the middle of the 16 px box.
    const auto startGrid = gridOf(row.start());
    // Neither grid has been opened in this test, so the buttons and their icons must exist before
    // the first opening.
    const auto endGrid = gridOf(row.end());
    for (int i = 0; i < 21; ++i) {
        const QPointF turned = inkCentre(iconImage(startGrid[i]->icon()));
        const QPointF plain = inkCentre(iconImage(endGrid[i]->icon()));
        // A centre at x = 10.5 must come out at 16 - 10.5 = 5.5 once turned. Both grids list the
        // ends in the same order, so index i is the same end in each.
        EXPECT_NEAR(turned.x(), 16 - plain.x(), 0.25) << i;
        EXPECT_NEAR(turned.y(), 16 - plain.y(), 0.25) << i;
    }
    // The arrow's tip is at its pointing side: more ink on the right half, turned on the left.
    auto inkLeftOfMiddle = [](const QImage& image) {
        int left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                (x < image.width() / 2 ? left : right) += qAlpha(image.pixel(x, y));
        return left > right;
    };
    EXPECT_NE(inkLeftOfMiddle(right), inkLeftOfMiddle(left));
}

TEST(ArrowheadIcon, UnknownTypeDrawsFlat)
{
    // This test has no fixture to set up the application, which Qt needs before it can make a
    // pixmap.
    testing::ensureApplication();
    auto drawing = [](const char* type) { return iconImage(ArrowheadIcon::icon(type)); };
    EXPECT_EQ(alphaDifference(drawing("no-such-end"), drawing("flat")), 0);
    // The difference from "diamond" shows that the zero above does not come from drawings that are
    // all alike.
    EXPECT_GT(alphaDifference(drawing("diamond"), drawing("flat")), 100);
    EXPECT_EQ(alphaDifference(drawing("plus"), drawing("crowfoot-one")), 0);
}

// The row with both grids, for looking at.
TEST_F(LineEndsRowTest, Screenshot)
{
    QList<QImage> shots;
    for (bool dark : { false, true }) {
        // The theme is one instance shared by the whole process, so it is put back to light after
        // the loop for the tests that follow.
        Theme::instance().apply(dark);
        row.setShown({ "curve", "arrow", "triangle-filled" });
        shots.append(row.grab().toImage());
        for (ArrowheadPicker* picker : { row.start(), row.end() }) {
            open(picker);
            const QImage grid = picker->popover()->grab().toImage();
            // A grid that was drawn blank would have too few colours to pass.
            EXPECT_GE(testing::distinctColors(grid, 3), 3);
            shots.append(grid);
            picker->popover()->close();
        }
    }
    Theme::instance().apply(false);
    int width = 0, height = 0;
    for (const QImage& s : shots) {
        // Each shot takes its width plus a gap of 8, matching the step of x below. Shots 100 and
        // 150 wide need 108 + 158 = 266.
        width += s.width() + 8;
        height = std::max(height, s.height());
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter p(&sheet);
    int x = 0;
    for (const QImage& s : shots) {
        p.drawImage(x, 0, s);
        x += s.width() + 8;
    }
    // Painting is ended before the image is saved, so that the painter no longer holds it.
    p.end();
    EXPECT_TRUE(sheet.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/arrowhead-picker.png")));
}

} // namespace
} // namespace brivo::ui
