// A box's rich-text JSON read into the text editor's document and written back; what
// was written back reads to the same JSON again.
#include "engine/render/text/RichText.h"
#include "engine/view/RichTextDocument.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_rich_text";
    static char* argv[] = { name, nullptr };
    // Built on the first input and kept for the process. The platform is set first because the
    // constructor reads it, and argc and argv are static because the application keeps referring
    // to them.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    // Parsing is told not to throw, so malformed text comes back as a discarded value.
    const Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    (void)textLayout::convertTextNodeToString(json);
    richText::RunStyle style;
    style.resolveColor = [](const std::string&) { return QColor(Qt::black); };
    try {
        QTextDocument document;
        richText::setDocumentJson(document, json, style);
        const Json first = richText::documentJson(document);
        QTextDocument again;
        richText::setDocumentJson(again, first, style);
        // Compared with the first output, not the input, since the first pass may normalise what
        // it reads.
        if (richText::documentJson(again) != first)
            std::abort();
    } catch (const Error&) { }
    return 0;
}
