// Typing one character into the in-place text editor over a box of 2,000
// words: the document update and the canvas-matched layout, the measure,
// and painting the surface.

#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/CssColor.h"
#include "engine/render/text/TextLayout.h"
#include "engine/view/CanvasTextLayout.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"
#include "host/config/ResourceTable.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace brivo;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "ViewBench";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: Qt must not be torn down among the static destructors.
        static auto* app = new QApplication(argc, argv);
        (void)app;
        const auto& table = host::ResourceTable::embedded();
        for (const auto& entry : table.entries()) {
            if (!entry.key.starts_with("/fonts/"))
                continue;
            if (auto bytes = table.get(entry.key))
                QFontDatabase::addApplicationFontFromData(QByteArray(
                    reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
        }
    }
}

// Paragraphs of 50 words, wrapped in a box 600 wide.
Json wordsDocument(int words)
{
    static const char* const vocabulary[] = { "diagram", "board", "shape", "arrow", "note", "frame", "line",
        "text", "colour", "page", "sketch", "layout" };
    Json content = Json::array();
    std::string paragraph;
    for (int i = 0; i < words; ++i) {
        paragraph += vocabulary[i % 12];
        paragraph += ' ';
        if ((i + 1) % 50 == 0 || i + 1 == words) {
            content.push_back({ { "type", "paragraph" }, { "attrs", { { "textAlign", "left" } } },
                { "content", Json::array({ { { "type", "text" }, { "text", paragraph } } }) } });
            paragraph.clear();
        }
    }
    return { { "type", "doc" }, { "content", content } };
}

textLayout::TextShape wrappedBox()
{
    textLayout::TextShape shape;
    shape.wordWrap = true;
    shape.innerWidth = 600;
    shape.innerHeight = 2000;
    shape.vertAlign = "top";
    shape.fontColor = "#000000";
    return shape;
}

void BM_SurfaceTypeCharacter(benchmark::State& state)
{
    ensureApplication();
    RichTextSurface surface;
    richText::RunStyle style;
    style.resolveColor = [](const std::string& c) { return parseCssColor(c).value_or(QColor(Qt::black)); };
    surface.setRunStyle(style);
    surface.canvasLayout().setShape(wrappedBox(), 1, { 4, 4 });
    surface.setContent(wordsDocument(static_cast<int>(state.range(0))));
    surface.resize(610, 400);
    QImage image(610, 400, QImage::Format_ARGB32_Premultiplied);
    QTextCursor cursor(surface.document());
    cursor.setPosition(surface.document()->characterCount() / 2);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        benchmark::DoNotOptimize(surface.getJSON());
        benchmark::DoNotOptimize(surface.canvasLayout().measure().height);
        surface.render(&image);
    }
}
BENCHMARK(BM_SurfaceTypeCharacter)->Arg(2000)->Unit(benchmark::kMillisecond);

// The whole keystroke in the running view, as a person types it: the key
// reaches the surface, the text is written into the shape with constraint
// resolution, re-measured and placed, the canvas repaints, and Qt paints
// what changed on screen. The caret sits in the middle of the window.
// Kept out of line so an instruction counter can be pointed at one keystroke.
[[gnu::noinline]] void typeInplaceCharacter(RichTextSurface& surface, QChar c)
{
    const int key = c == ' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&surface, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&surface, &release);
    QCoreApplication::sendPostedEvents();
}

void BM_InplaceTypeCharacter(benchmark::State& state)
{
    ensureApplication();
    DiagramEditorComposite view;
    view.resize(1200, 900);
    view.show();
    Editor& editor = *view.editor();
    Json box = { { "id", "box" }, { "type", "Rectangle" }, { "left", 40 }, { "top", 40 }, { "width", 640 },
        { "height", 2000 }, { "wordWrap", true }, { "vertAlign", "top" },
        { "text", wordsDocument(static_cast<int>(state.range(0))) } };
    Json doc = { { "id", "doc" }, { "type", "Doc" }, { "version", 1 },
        { "children",
            Json::array({ { { "id", "page1" }, { "type", "Page" }, { "name", "Page 1" },
                { "children", Json::array({ box }) } } }) } };
    editor.loadFromJSON(parseDocumentText(doc.dump()));
    ShapePtr shape = asShapePtr(editor.getCurrentPage()->children.front());
    TextInplaceEditor& inplace = view.textInplaceEditor();
    inplace.open(shape);
    RichTextSurface& surface = inplace.surface();
    surface.setTextCursor(
        surface.cursorForPosition(surface.viewport()->mapFrom(&view, view.rect().center())));
    QCoreApplication::processEvents();
    // Words of a few letters, as people type.
    const QString typed = QStringLiteral("type some words ");
    int at = 0;
    for (auto _ : state)
        typeInplaceCharacter(surface, typed[at++ % typed.size()]);
    inplace.close();
}
BENCHMARK(BM_InplaceTypeCharacter)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
