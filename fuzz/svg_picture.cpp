// SVG pictures inside data addresses, as documents, drops and the clipboard carry them.
// What reaches the SVG reader names nothing outside the picture: every href left is a
// data: address or an element of the picture.
#include "engine/render/SvgPicture.h"
#include "engine/render/shapes/ShapeRecording.h"

#include <QGuiApplication>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace brivo;

namespace {

void checkClean(const QByteArray& svg)
{
    QXmlStreamReader in(svg);
    in.setNamespaceProcessing(false);
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (token == QXmlStreamReader::ProcessingInstruction || token == QXmlStreamReader::DTD)
            std::abort();
        if (token != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& attribute : in.attributes()) {
            const QStringView name = attribute.qualifiedName();
            if (name != QLatin1String("href") && !name.endsWith(QLatin1String(":href")))
                continue;
            const QStringView value = attribute.value();
            if (!value.startsWith(QLatin1String("data:")) && !value.startsWith(u'#'))
                std::abort();
        }
    }
    // What was written is well-formed again.
    if (in.hasError())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_svg_picture";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray svg(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QByteArray> clean = svgWithoutOutsideReferences(svg))
        checkClean(*clean);
    (void)decodeDataUrlImage("data:image/svg+xml;base64," + svg.toBase64().toStdString());
    return 0;
}
