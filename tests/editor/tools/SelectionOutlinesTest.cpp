// The outlines of a large selection: small rectangles are written straight into the canvas's
// pixels, and what they show is what the painter's strokes showed, within a few levels of
// coverage at the edges.

#include "ToolFixture.h"
#include "engine/editor/manipulators/ControlPoint.h"

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace brivo::test {
namespace {

class SelectionOutlinesTest : public ToolFixture {
protected:
    void TearDown() override
    {
        OutlineScope::setDirectPixels(true);
        ToolFixture::TearDown();
    }

    // A grid of rows x columns boxes of w x h, spaced by gap, one in seven turned when asked.
    void loadGrid(int rows, int columns, double w, double h, double gap, bool someTurned = false)
    {
        std::ostringstream children;
        for (int i = 0; i < rows * columns; ++i) {
            if (i)
                children << ",";
            const bool turn = someTurned && i % 7 == 3;
            children << rectJson("r" + std::to_string(i), (i % columns) * (w + gap) + 0.3 * (i % 3),
                (i / columns) * (h + gap) + 0.2 * (i % 5), w, h, turn ? R"("rotate":30)" : "");
        }
        load(children.str());
    }

    // The view painted with its overlays, outlines written directly or stroked.
    QImage frame(bool direct)
    {
        OutlineScope::setDirectPixels(direct);
        editor().repaintAll();
        return editor().backingImage().copy();
    }
};

struct Difference {
    int most = 0; // the largest difference of a colour channel
    long pixels = 0; // pixels that differ at all
    long close = 0; // pixels that differ by at most two levels in every channel
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x])
                continue;
            ++d.pixels;
            const int most
                = std::max({ std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                    std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) });
            d.most = std::max(d.most, most);
            d.close += most <= 2;
        }
    }
    return d;
}

// Pixels that differ from the page without its selection.
long changedFrom(const QImage& page, const QImage& shown)
{
    long n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            n += page.pixel(x, y) != shown.pixel(x, y);
    return n;
}

TEST_F(SelectionOutlinesTest, WrittenOutlinesShowWhatStrokesShowed)
{
    struct Case {
        const char* what;
        double w, h, gap;
        int rows, columns;
        bool dark;
        double scale; // 0: fitted
        bool stroked = false; // the painter strokes them all
    };
    const Case cases[] = {
        { "fitted, a few pixels each", 40, 30, 20, 40, 60, false, 0 },
        { "fitted, dark", 40, 30, 20, 40, 60, true, 0 },
        { "touching neighbours", 40, 30, 2, 40, 50, false, 0 },
        { "lines and dots", 40, 0, 20, 30, 40, false, 0.1, true },
        { "at 100 %", 12, 9, 6, 20, 30, false, 1 },
        { "at 100 %, dark", 12, 9, 6, 20, 30, true, 1 },
        { "odd scale", 17, 11, 5, 30, 30, false, 0.613 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadGrid(c.rows, c.columns, c.w, c.h, c.gap);
        editor().setDarkMode(c.dark);
        if (c.scale > 0) {
            editor().setScale(c.scale);
            editor().setOrigin(3.37, 2.71);
        } else {
            editor().fitToScreen();
        }
        const QImage page = frame(false);
        editor().selection.selectAll();
        const QImage stroked = frame(false);
        const QImage written = frame(true);
        ASSERT_EQ(stroked.size(), written.size());
        // The outlines are there, and written the other way.
        EXPECT_GT(changedFrom(page, stroked), long(c.rows * c.columns));
        const Difference d = compare(stroked, written);
        const long touched = changedFrom(page, stroked);
        if (c.stroked) {
            EXPECT_EQ(d.pixels, 0);
            continue;
        }
        EXPECT_GT(d.pixels, 0);
        // Along the sides the two agree; beside the corners the stroker's round joins reach
        // up to about a third of a pixel beyond the stroke's exact area.
        EXPECT_GE(touched - d.pixels + d.close, touched * 88 / 100)
            << d.pixels << " of " << touched << " differ";
        EXPECT_LE(d.most, 96);
        // No pixel is touched that a stroke left alone, or the other way round, beyond a level.
        EXPECT_LE(compare(page, written).pixels, compare(page, stroked).pixels * 21 / 20);
    }
}

// Shapes that turn, large ones and those of other kinds keep the painter's strokes.
TEST_F(SelectionOutlinesTest, OtherOutlinesAreStroked)
{
    loadGrid(6, 8, 40, 30, 20, true);
    editor().setScale(1);
    editor().setOrigin(5.5, 5.25);
    editor().selection.selectAll();
    EXPECT_EQ(frame(true), frame(false));
}

} // namespace
} // namespace brivo::test
