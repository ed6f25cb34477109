// Shapes pasted from the clipboard's text: "<pyx>" + Base64 of their JSON + "</pyx>".
// The first byte picks whether the rest is the whole clipboard text or the JSON to wrap,
// so that both the tag and Base64 reading and the shape reading are reached.
#include "engine/editor/ClipboardManager.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"

#include <QMimeData>
#include <cstdint>
#include <exception>

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (installDocumentFormat(), true);
    (void)ready;
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray text = (data[0] & 1) ? rest : "<pyx>" + rest.toBase64() + "</pyx>";
    QMimeData mime;
    mime.setText(QString::fromUtf8(text));
    Store store { shapeInstantiator() };
    ClipboardManager clipboard(store);
    try {
        ClipboardContent content = clipboard.readMimeData(mime);
        // Pasted shapes are copied out again as a copy would.
        if (content.objs && !content.objs->empty())
            (void)ClipboardManager::shapesText(*content.objs);
    } catch (const std::exception&) { }
    return 0;
}
