// Opening, saving and holding a document of many shapes: file text to a
// page ready to draw, objects to bytes on disk, and the heap the document
// holds per shape.

#include "BenchRuns.h"
#include "engine/editor/Editor.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/ObjectPool.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#if __has_include("engine/render/DecodedPictures.h")
#include "engine/render/DecodedPictures.h"
#define BRIVO_DECODED_PICTURES 1
#endif

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

using namespace brivo;

void ensureApplication()
{
    static int argc = 1;
    static char arg0[] = "DocumentBench";
    static char* argv[] = { arg0, nullptr };
    // Never destroyed: a static one would outlive Qt's own teardown and crash at exit.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// A page of n rectangles on a grid, 40 x 30 units apart, at fractional
// places and sizes; every second one holds a short label.
std::shared_ptr<Doc> rectanglePage(int n)
{
    installDocumentFormat();
    auto doc = newDocument();
    auto& page = doc->children.front();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(0, 5), size(12, 30);
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<Rectangle>();
        r->left = (i % 400) * 40 + jitter(random);
        r->top = (i / 400) * 30 + jitter(random);
        r->width = size(random);
        r->height = size(random) * 0.75;
        if (i % 2 == 0)
            r->text = convertStringToTextNode("Box " + std::to_string(i), "center");
        r->parent = page.get();
        page->children.push_back(r);
    }
    // The page opens at the top left corner, where the shapes are.
    std::static_pointer_cast<Page>(page)->pageOrigin = Point { 0, 0 };
    return doc;
}

std::map<int, std::string>& rectangleTexts()
{
    static std::map<int, std::string> texts;
    return texts;
}

const std::string& rectangleText(int n)
{
    std::string& text = rectangleTexts()[n];
    if (text.empty())
        text = documentText(*rectanglePage(n));
    return text;
}

// The text moved out of the cache, for a measure of what the program holds
// once it read a file, which it does not keep.
std::string takeRectangleText(int n)
{
    rectangleText(n);
    return std::move(rectangleTexts()[n]);
}

// Blocks in use from the heap, its own mappings for large blocks, and the object pool.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + ObjectPool::bytesInUse();
}

// Pages the process holds in memory, in bytes.
size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// File text to the first frame of its first page in a 1920 x 1080 editor.
void BM_OpenDocument(benchmark::State& state)
{
    ensureApplication();
    const std::string& text = rectangleText(int(state.range(0)));
    Editor editor;
    editor.setSize(1920, 1080);
    double afterShown = 0;
    const size_t piecesBefore = readsInPieces();
    for (auto _ : state) {
        editor.loadFromText(text);
        benchmark::DoNotOptimize(editor.backingImage());
        // The event loop then frees the replaced document: after the wait, counted apart.
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        afterShown
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(text.size());
    state.counters["recorded"] = double(editor.painterStats().recorded);
    state.counters["afterShownMs"] = afterShown / double(state.iterations());
    // 1 when every open read its shapes on several threads.
    state.counters["inPieces"] = double(readsInPieces() - piecesBefore) / double(state.iterations());
}
BENCHMARK(BM_OpenDocument)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(3));

// The same through the JSON tree of the text, as documents were read before.
void BM_OpenDocumentTree(benchmark::State& state)
{
    ensureApplication();
    const std::string& text = rectangleText(int(state.range(0)));
    Editor editor;
    editor.setSize(1920, 1080);
    for (auto _ : state) {
        editor.loadFromJSON(parseDocumentText(text));
        benchmark::DoNotOptimize(editor.backingImage());
    }
}
BENCHMARK(BM_OpenDocumentTree)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(3));

// A document's JSON tree (as a scene, a paste or a duplicate gives one) to
// the first frame of its first page, as BM_OpenDocument times it.
void BM_LoadDocumentTree(benchmark::State& state)
{
    ensureApplication();
    const Json tree = rectanglePage(int(state.range(0)))->toJSON(true);
    Editor editor;
    editor.setSize(1920, 1080);
    double afterShown = 0;
    for (auto _ : state) {
        editor.loadFromJSON(tree);
        benchmark::DoNotOptimize(editor.backingImage());
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        afterShown
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["afterShownMs"] = afterShown / double(state.iterations());
}
BENCHMARK(BM_LoadDocumentTree)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(3));

// File text to a document in a store without an editor: the reader alone.
void BM_ReadDocumentText(benchmark::State& state)
{
    const std::string& text = rectangleText(int(state.range(0)));
    Store store(shapeInstantiator());
    const size_t piecesBefore = readsInPieces();
    for (auto _ : state) {
        loadDocumentText(store, text);
        benchmark::DoNotOptimize(store.root);
    }
    state.counters["inPieces"] = double(readsInPieces() - piecesBefore) / double(state.iterations());
}
BENCHMARK(BM_ReadDocumentText)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(3));

// The open document's objects to its file, written atomically.
void BM_SaveDocument(benchmark::State& state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("big.brivo");
    Store store(shapeInstantiator());
    loadDocumentText(store, rectangleText(int(state.range(0))));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = documentText(*store.root);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
            state.SkipWithError("the file could not be written");
            break;
        }
        bytes = text.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveDocument)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(5));

// Heap and resident memory held per shape: the document alone in a store,
// the same document open in an editor (outlines and the shape index), and
// that editor once it painted a 1920 x 1080 view at scale 1 (per document
// shape, and per shape recorded for the view), then the whole document.
void BM_DocumentMemory(benchmark::State& state)
{
    ensureApplication();
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::string text = takeRectangleText(n);
        // What the reader keeps for its next read is counted apart.
        malloc_trim(0);
        const size_t cold = heapInUse();
        {
            Store scratch(shapeInstantiator());
            loadDocumentText(scratch, text);
        }
        malloc_trim(0);
        const size_t before = heapInUse();
        const size_t residentBefore = residentBytes();
        state.counters["readerScratchBytes"] = double(before - cold);
        {
            Store store(shapeInstantiator());
            loadDocumentText(store, text);
            state.counters["storeBytesPerShape"] = double(heapInUse() - before) / n;
            state.counters["storeResidentPerShape"] = (double(residentBytes()) - double(residentBefore)) / n;
        }
        // Opened away from the shapes; the view's own images are allocated
        // before anything is counted. The file text is the benchmark's, and
        // goes once read, as it goes in the program.
        malloc_trim(0);
        auto editor = std::make_unique<Editor>();
        editor->setSize(1920, 1080);
        editor->setOrigin(1e6, 1e6);
        const size_t blank = heapInUse();
        const size_t residentBlank = residentBytes();
        {
            std::string farAway = std::move(text);
            const std::string origin = "\"pageOrigin\":[0,0]";
            farAway.replace(farAway.rfind(origin), origin.size(), "\"pageOrigin\":[1000000,1000000]");
            editor->loadFromText(farAway);
            state.counters["documentTextMB"] = double(farAway.size()) / 1e6;
        }
        const size_t opened = heapInUse();
        const size_t residentOpened = residentBytes();
        state.counters["openBytesPerShape"] = double(opened - blank) / n;
        state.counters["openResidentPerShape"] = (double(residentOpened) - double(residentBlank)) / n;
        // The view over the shapes, painted.
        editor->setOrigin(0, 0);
        benchmark::DoNotOptimize(editor->backingImage());
        const size_t recorded = editor->painterStats().recorded;
        const size_t viewBytes = heapInUse() - opened;
        const size_t drawn = heapInUse();
        const size_t residentDrawn = residentBytes();
        state.counters["viewRecorded"] = double(recorded);
        state.counters["recordedBytesPerShape"] = recorded ? double(viewBytes) / double(recorded) : 0;
        state.counters["drawnBytesPerShape"] = double(drawn - blank) / n;
        state.counters["drawnResidentPerShape"] = (double(residentDrawn) - double(residentBlank)) / n;
        state.counters["drawnResidentMB"] = double(residentDrawn) / 1e6;
        state.counters["drawnHeapMB"] = double(drawn) / 1e6;
        // Zoomed out over the whole document: every shape drawn.
        editor->fitToScreen(1, 1);
        benchmark::DoNotOptimize(editor->backingImage());
        const size_t allDrawn = heapInUse();
        const size_t residentAllDrawn = residentBytes();
        state.counters["allDrawnRecorded"] = double(editor->painterStats().recorded);
        state.counters["allDrawnBytesPerShape"] = double(allDrawn - blank) / n;
        state.counters["allDrawnResidentPerShape"] = (double(residentAllDrawn) - double(residentBlank)) / n;
        state.counters["allDrawnResidentMB"] = double(residentAllDrawn) / 1e6;
        state.counters["allDrawnKeptPixels"] = double(editor->painter().shapePixels().size());
        state.counters["allDrawnKeptPixelMB"] = double(editor->painter().shapePixels().bytes()) / 1e6;
        state.counters["allDrawnRecordingMB"] = double(editor->painter().recordingBytes()) / 1e6;
        // What the heap could hand back: blocks freed while drawing but still mapped.
        malloc_trim(0);
        state.counters["allDrawnTrimmedResidentMB"] = double(residentBytes()) / 1e6;
        editor.reset();
    }
}
BENCHMARK(BM_DocumentMemory)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(1));

// The whole document of n rectangles seen at once (about a tenth of its
// size): a full repaint of the view, and a pan by 50 device pixels a frame.
Editor& zoomedOutEditor(int n)
{
    // Never destroyed: at exit Qt's own statics are gone before ours.
    static auto& editors = *new std::map<int, std::unique_ptr<Editor>>;
    std::unique_ptr<Editor>& editor = editors[n];
    if (!editor) {
        ensureApplication();
        editor = std::make_unique<Editor>();
        editor->setSize(1920, 1080);
        editor->loadFromText(rectangleText(n));
        editor->fitToScreen(1, 1);
        benchmark::DoNotOptimize(editor->backingImage());
    }
    return *editor;
}

void BM_ZoomedOutRepaintAll(benchmark::State& state)
{
    Editor& editor = zoomedOutEditor(int(state.range(0)));
    for (auto _ : state) {
        editor.repaintAll();
        benchmark::DoNotOptimize(editor.backingImage().constBits());
    }
    state.counters["drawn"] = double(editor.painterStats().drawn);
    state.counters["copied"] = double(editor.painterStats().copied);
}
BENCHMARK(BM_ZoomedOutRepaintAll)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(3))
    ->ReportAggregatesOnly();

void BM_ZoomedOutPanFrame(benchmark::State& state)
{
    Editor& editor = zoomedOutEditor(int(state.range(0)));
    const double step = 50 / editor.canvas.scale;
    int frame = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        editor.moveOrigin((frame++ / 20) % 2 ? step : -step, 0);
        benchmark::DoNotOptimize(editor.backingImage().constBits());
        drawn += editor.painterStats().drawn;
    }
    state.counters["drawn"] = double(drawn) / double(state.iterations());
}
BENCHMARK(BM_ZoomedOutPanFrame)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(3))
    ->ReportAggregatesOnly();

std::uint32_t crc32Of(const QByteArray& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A large picture that packs small, as a photograph of a whiteboard would not: the same
// PNG for every copy, each made distinct by a text part of its own.
QByteArray largePng(int side, int copy)
{
    static std::map<int, QByteArray> encoded;
    QByteArray& png = encoded[side];
    if (png.isEmpty()) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(QColor("#e0e8f0"));
        QPainter painter(&image);
        for (int i = 0; i < 40; ++i)
            painter.fillRect(
                QRect(i * side / 40, i * side / 40, side / 20, side / 20), QColor::fromHsv(i * 9, 200, 220));
        painter.end();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QByteArray data = QByteArray("Comment") + '\0' + QByteArray::number(copy);
    QByteArray chunk;
    const auto put32 = [&chunk](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((v >> shift) & 0xff);
    };
    put32(std::uint32_t(data.size()));
    const QByteArray typed = "tEXt" + data;
    chunk += typed;
    put32(crc32Of(typed));
    QByteArray copyPng = png;
    copyPng.insert(8 + 25, chunk); // after the signature and the header part
    return copyPng;
}

// Peak resident memory while a document of n large pictures (7,900 x 7,900 PNGs) opens in
// a 1920 x 1080 editor, is seen whole, and each picture in turn is seen at ten times its
// size (every pixel of it on screen).
void BM_PictureMemory(benchmark::State& state)
{
    ensureApplication();
    installDocumentFormat();
    const int n = int(state.range(0));
    constexpr int side = 7900;
    auto doc = newDocument();
    auto& page = doc->children.front();
    for (int i = 0; i < n; ++i) {
        auto picture = std::make_shared<Image>();
        picture->left = (i % 4) * 800;
        picture->top = (i / 4) * 800;
        picture->width = 790;
        picture->height = 790;
        picture->imageWidth = side;
        picture->imageHeight = side;
        picture->imageData = "data:image/png;base64," + largePng(side, i).toBase64().toStdString();
        picture->parent = page.get();
        page->children.push_back(picture);
    }
    std::static_pointer_cast<Page>(page)->pageOrigin = Point { 0, 0 };
    const std::string text = documentText(*doc);
    doc.reset();
    for (auto _ : state) {
        malloc_trim(0);
        auto editor = std::make_unique<Editor>();
        editor->setSize(1920, 1080);
        const double before = double(residentBytes());
        // The peak resident size counts from here.
        std::ofstream("/proc/self/clear_refs") << "5";
#ifdef BRIVO_DECODED_PICTURES
        DecodedPictures::resetPeak();
#endif
        editor->loadFromText(text);
        benchmark::DoNotOptimize(editor->backingImage());
        const double opened = double(residentBytes());
        editor->fitToScreen(1, 1);
        benchmark::DoNotOptimize(editor->backingImage());
        editor->setScale(10);
        for (int i = 0; i < n; ++i) {
            editor->scrollCenterTo(Point { (i % 4) * 800 + 395.0, (i / 4) * 800 + 395.0 });
            benchmark::DoNotOptimize(editor->backingImage());
        }
        std::ifstream status("/proc/self/status");
        std::string line;
        double peak = 0;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                peak = std::stod(line.substr(6)) * 1024;
        }
        state.counters["documentMB"] = double(text.size()) / 1e6;
        state.counters["openedResidentMB"] = (opened - before) / 1e6;
        state.counters["peakResidentMB"] = (peak - before) / 1e6;
#ifdef BRIVO_DECODED_PICTURES
        state.counters["decodedPeakMB"] = double(DecodedPictures::peakBytes()) / 1e6;
        state.counters["budgetMB"] = double(DecodedPictures::budget()) / 1e6;
#endif
        editor.reset();
    }
}
BENCHMARK(BM_PictureMemory)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
