// Image import: chosen, dropped and pasted pictures. A refusal is an Error; what
// loads is a data address of a picture within the size limits.
#include "engine/editor/ImageLoader.h"
#include "engine/model/core.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_image_import";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const LoadedImage loaded = loadImageFile(ImageFile::fromBytes(bytes, "fuzzed"));
        if (loaded.dataUrl.rfind("data:image/", 0) != 0)
            std::abort();
        if (double(loaded.width) * loaded.height > IMAGE_MAX_PIXELS)
            std::abort();
    } catch (const Error&) { }
    return 0;
}
