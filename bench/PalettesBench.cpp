// What the colour picker costs when its pages repaint and when typed colours are read.

#include "app/ui/palettes/ColorPicker.h"
#include "app/ui/palettes/ColorValue.h"
#include "app/ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

// Creates the application on the first call and returns the same one afterwards. QApplication
// keeps referring to argc and argv, so both are static; the instance itself is never deleted.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

void BM_ParseTypedColor(benchmark::State& state)
{
    const QString typed[] = { "#F00", "#12345678", "rgb(255, 0, 0)", "rgba(0 0 255 / 50%)", "cornflowerblue",
        "hsl(0, 100%, 50%)" };
    // One iteration parses all six spellings, so the reported time is for the set, not for one
    // colour.
    for (auto _ : state)
        for (const QString& t : typed)
            benchmark::DoNotOptimize(brivo::ui::parseTypedColor(t));
}
BENCHMARK(BM_ParseTypedColor);

// One repaint of a picker page: 0 = Basic (21 swatches), 1 = All (156), 2 = RGB.
void BM_PaintPickerPage(benchmark::State& state)
{
    // Qt needs the application to exist before any widget is made.
    app();
    brivo::ui::Theme::instance().apply(false);
    brivo::ui::ColorPicker picker;
    picker.setValue("$red9");
    picker.show();
    const char* tabs[] = { "basic", "all", "rgb" };
    QWidget* page = picker.findChild<QWidget*>(QStringLiteral("%1-page").arg(tabs[state.range(0)]));
    // Leaves just the measured page visible, so that adjustSize lays the picker out around it
    // before the image takes the page's size.
    for (QWidget* p : picker.findChildren<QWidget*>(QRegularExpression("-page$")))
        p->setVisible(p == page);
    picker.adjustSize();
    QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The image is reused, so it is wiped each pass; the wipe is part of the measured time.
        image.fill(Qt::transparent);
        page->render(&image);
    }
}
BENCHMARK(BM_PaintPickerPage)->DenseRange(0, 2);

} // namespace
