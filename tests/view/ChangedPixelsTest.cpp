// The canvas hands the platform only the pixels that changed since it last
// showed the image.
#include "engine/view/ChangedPixels.h"

#include "ViewTestApp.h"
#include "engine/model/format/DocFormat.h"
#include "engine/view/CanvasWidget.h"

#include <QPaintEvent>
#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(ChangedPixelsTest, FindsExactlyTheChangedAreaAndCatchesUp)
{
    QImage shown(300, 200, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    QImage current = shown.copy();
    EXPECT_TRUE(syncChangedPixels(shown, current).isEmpty());

    current.setPixel(10, 10, qRgb(0, 0, 0));
    current.setPixel(290, 190, qRgb(1, 2, 3));
    for (int x = 100; x < 140; ++x)
        current.setPixel(x, 100, qRgb(200, 0, 0));
    const QRegion changed = syncChangedPixels(shown, current);
    for (const QPoint p : { QPoint(10, 10), QPoint(290, 190), QPoint(100, 100), QPoint(139, 100) })
        EXPECT_TRUE(changed.contains(p)) << p.x() << "," << p.y();
    // Far apart changes stay apart: the space between them is not repainted.
    for (const QPoint p : { QPoint(150, 50), QPoint(50, 100), QPoint(200, 100), QPoint(10, 150) })
        EXPECT_FALSE(changed.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(shown, current);
    EXPECT_TRUE(syncChangedPixels(shown, current).isEmpty());

    QImage other(100, 100, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(syncChangedPixels(shown, other), QRegion(other.rect()));
}

// Told where changes can be, only that area is compared and brought up to date.
TEST(ChangedPixelsTest, LooksOnlyWhereItIsTold)
{
    QImage shown(300, 200, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    QImage current = shown.copy();
    current.setPixel(20, 20, qRgb(0, 0, 0));
    current.setPixel(250, 150, qRgb(0, 0, 0));
    current.setPixel(120, 180, qRgb(0, 0, 0));
    const QRegion within = QRegion(10, 10, 30, 30) + QRegion(200, 100, 200, 200);
    const QRegion changed = syncChangedPixels(shown, current, within);
    EXPECT_TRUE(changed.contains(QPoint(20, 20)));
    EXPECT_TRUE(changed.contains(QPoint(250, 150)));
    EXPECT_FALSE(changed.contains(QPoint(120, 180)));
    EXPECT_TRUE(within.contains(changed.boundingRect().topLeft()));
    EXPECT_EQ(shown.pixel(20, 20), current.pixel(20, 20));
    EXPECT_EQ(shown.pixel(250, 150), current.pixel(250, 150));
    EXPECT_NE(shown.pixel(120, 180), current.pixel(120, 180));
    EXPECT_EQ(syncChangedPixels(shown, current), QRegion(120, 180, 1, 1));
}

// Paint events of the canvas widget, as the platform sends them.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Runs the queued steps that find the changes and the paints they ask for.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(ChangedPixelsTest, CanvasRepaintsOnlyWhatAnEditChanged)
{
    viewtest::ensureApplication();
    QWidget window;
    window.resize(600, 400);
    auto* canvas = new CanvasWidget(&window);
    window.show();
    Editor& editor = canvas->editor();
    editor.loadFromJSON(parseDocumentText(
        R"({"id":"doc","type":"Doc","version":1,"children":[{"id":"page1","type":"Page","name":"Page 1","pageOrigin":[0,0],"children":[)"
        R"({"id":"a","type":"Rectangle","left":20,"top":20,"width":60,"height":40,"fillColor":"$blue9"},)"
        R"({"id":"b","type":"Rectangle","left":400,"top":300,"width":60,"height":40,"fillColor":"$red9"}]}]})"));
    settle();
    editor.repaint();
    settle();

    PaintRecorder recorder;
    canvas->installEventFilter(&recorder);
    const ObjPtr a = editor.store.getById("a");
    editor.transform.startAction("move");
    editor.transform.transact([&](Transaction& tx) { tx.assign(a, "left", 40); });
    editor.transform.endAction();
    settle();
    EXPECT_TRUE(recorder.painted.contains(QPoint(30, 40))); // where it was
    EXPECT_TRUE(recorder.painted.contains(QPoint(95, 40))); // where it is
    EXPECT_FALSE(recorder.painted.contains(QPoint(430, 320))); // the other shape
    EXPECT_LT(recorder.painted.boundingRect().width() * recorder.painted.boundingRect().height(), 200 * 150);
    EXPECT_EQ(canvas->grab().toImage().pixel(95, 40), editor.backingImage().pixel(95, 40));

    // A repaint that changes nothing shows nothing again.
    recorder.painted = QRegion();
    editor.repaint();
    settle();
    EXPECT_TRUE(recorder.painted.isEmpty());
    canvas->removeEventFilter(&recorder);
}

} // namespace
} // namespace brivo
