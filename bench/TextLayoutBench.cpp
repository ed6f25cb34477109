// Laying out and recording text shapes of 50 words each with the built-in faces.

#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/RichText.h"
#include "engine/render/text/TextRender.h"
#include "host/config/ResourceTable.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

using namespace brivo;
using namespace brivo::textLayout;

// Can be called at the start of every benchmark: the work sits in the initialisers of function
// statics, so only the first call does it.
void loadFonts()
{
    static int argc = 1;
    static char name[] = "TextLayoutBench";
    static char* argv[] = { name, nullptr };
    // Null when another benchmark in the same program has already made the application, as Qt
    // allows only one. The pointer is never deleted, so the application lives until the process
    // ends.
    static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    // Initialised after app on purpose: fonts can be added only once a QGuiApplication exists.
    static bool loaded = [] {
        const auto& table = brivo::host::ResourceTable::embedded();
        for (const auto& entry : table.entries()) {
            if (!entry.key.starts_with("/fonts/"))
                continue;
            // This QByteArray constructor copies the bytes, so the font data does not depend on
            // how long the table's buffer lives.
            if (auto bytes = table.get(entry.key))
                QFontDatabase::addApplicationFontFromData(QByteArray(
                    reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
        }
        return true;
    }();
    (void)loaded;
}

// Keeps what a recorder keeps: one record per text and line.
class ListRecorder : public TextRecorder {
public:
    // For a line, text stays empty and x, y are its starting point.
    struct Op {
        double x, y;
        std::string text, font, color;
    };
    void setFont(const std::string& cssFont) override
    {
        // The font goes to two places: the string is stored with later records, and the metrics
        // need it so that textMetric measures in the font being recorded.
        m_font = cssFont;
        m_metrics.setFont(cssFont);
    }
    textLayout::TextMetric textMetric(const std::string& text) override { return m_metrics.textMetric(text); }
    void storeState() override { }
    void restoreState() override { }
    void setFontColor(const std::string& color) override { m_color = color; }
    void setStrokeColor(const std::string&) override { }
    void setStrokeWidth(double) override { }
    void setStrokePattern(const std::vector<double>&) override { }
    void fillText(double x, double y, const std::string& text) override
    {
        ops.push_back({ x, y, text, m_font, m_color });
    }
    void line(double x1, double y1, double, double, double) override
    {
        ops.push_back({ x1, y1, {}, m_font, m_color });
    }
    std::vector<Op> ops;

private:
    QtFontMetrics m_metrics;
    std::string m_font, m_color;
};

// A vocabulary of 500 made-up words, drawn at random: words repeat across
// shapes as in real text, runs hardly ever do.
std::vector<TextShape> makeShapes(int count)
{
    static const char* syllables[] = { "dia", "gram", "sha", "pe", "ar", "row", "con", "nect", "box", "no",
        "te", "i", "de", "a", "lay", "out", "tex", "page", "fra", "me" };
    // A fixed seed gives the same words and shapes on every run, so timings can be compared.
    // Adding, removing or reordering a call to next changes everything drawn after it.
    unsigned seed = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps by definition. The low bits
    // of such a generator repeat quickly, so the upper ones are used; the result lies in 0 to n -
    // 1.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 500; ++i) {
        std::string word;
        // The length is drawn once, in the initialiser, giving one to four syllables. Drawn in the
        // condition, it would change at every step.
        for (unsigned k = 0, n = 1 + next(4); k < n; ++k)
            word += syllables[next(20)];
        if (next(25) == 0)
            word += "-" + std::string(syllables[next(20)]);
        // Duplicates are kept: about a quarter of the 500 entries have one syllable, and there are
        // only 20 syllables to choose from.
        vocabulary.push_back(word);
    }
    std::vector<TextShape> shapes;
    for (int i = 0; i < count; ++i) {
        Json content = Json::array();
        std::string run;
        for (int w = 0; w < 50; ++w) {
            run += vocabulary[next(500)];
            // The space also follows the last word of a run, which keeps it apart from the first
            // word of the next one.
            run += ' ';
            // A run closes after w = 9, 19, 29, 39 and 49, making five runs of ten words, of which
            // the second and fourth are bold and underlined. The word count must stay a multiple
            // of ten, or the words after the last full run would be left out.
            if (w % 10 == 9) {
                Json node = { { "type", "text" }, { "text", run } };
                if (w % 20 == 19)
                    node["marks"] = Json::array({ { { "type", "bold" } }, { { "type", "underline" } } });
                content.push_back(node);
                run.clear();
            }
        }
        TextShape s;
        s.text = { { "type", "doc" },
            { "content",
                { { { "type", "paragraph" }, { "attrs", { { "textAlign", i % 2 ? "justify" : "left" } } },
                    { "content", content } } } } };
        // Every third shape, from the first on, uses Tessaline. As alignment alternates by two,
        // any six shapes in a row cover both fonts with both alignments.
        s.fontFamily = i % 3 ? "Inter" : "Tessaline";
        s.fontSize = 16;
        s.wordWrap = true;
        s.innerLeft = i * 10.0;
        s.innerTop = i * 5.0;
        // Far narrower than 50 words at size 16, so with wordWrap on each paragraph breaks into
        // several lines.
        s.innerWidth = 240;
        s.innerHeight = 200;
        shapes.push_back(std::move(s));
    }
    return shapes;
}

void BM_LayoutAndRecordText(benchmark::State& state)
{
    loadFonts();
    std::vector<TextShape> shapes = makeShapes(static_cast<int>(state.range(0)));
    ListRecorder recorder;
    for (auto _ : state) {
        for (const TextShape& shape : shapes) {
            // Leaves the records of one shape at a time; clearing a vector keeps its capacity, so
            // later shapes reuse the storage.
            recorder.ops.clear();
            renderTextShape(recorder, shape);
            benchmark::DoNotOptimize(recorder.ops.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutAndRecordText)->Arg(1000)->Unit(benchmark::kMillisecond);

// Measures the same shapes without any recorder, to set beside BM_LayoutAndRecordText.
void BM_MeasureText(benchmark::State& state)
{
    loadFonts();
    std::vector<TextShape> shapes = makeShapes(static_cast<int>(state.range(0)));
    QtFontMetrics metrics;
    for (auto _ : state)
        for (const TextShape& shape : shapes)
            benchmark::DoNotOptimize(measureText(metrics, shape, shape.text).height);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureText)->Arg(1000)->Unit(benchmark::kMillisecond);

// The program's own path: a shape recording bound to a Canvas, measuring
// through the Canvas.
void BM_RecordTextThroughCanvas(benchmark::State& state)
{
    loadFonts();
    std::vector<TextShape> shapes = makeShapes(static_cast<int>(state.range(0)));
    RasterElement element(64, 64);
    Canvas canvas(element);
    canvas.colorVariables = ThemeColorVariables::light();
    ShapeRecording recording;
    for (auto _ : state) {
        for (const TextShape& shape : shapes) {
            // The recording is reused, so it is emptied and bound to the canvas again before each
            // shape; otherwise the records of earlier shapes would add up in ops.
            recording.memo.clear();
            recording.memo.setCanvas(&canvas);
            // Filling the box is part of the timed work. Fields not assigned here keep the
            // defaults of ShapeTextBox.
            ShapeTextBox box;
            box.text = shape.text;
            box.fontFamily = shape.fontFamily;
            box.fontSize = shape.fontSize;
            box.wordWrap = shape.wordWrap;
            box.innerLeft = shape.innerLeft;
            box.innerTop = shape.innerTop;
            box.innerWidth = shape.innerWidth;
            box.innerHeight = shape.innerHeight;
            recording.renderText(box);
            benchmark::DoNotOptimize(recording.memo.ops.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordTextThroughCanvas)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
