#pragma once

// Shapes and text to the system clipboard and shapes, images and text back.
// Shapes travel as the text "<pyx>" + Base64 of their JSON + "</pyx>".
// The clipboard answers at once here, but the calls keep their completion
// callbacks so callers keep their order (cut writes, then deletes).

#include "engine/model/Obj.h"
#include "engine/model/format/ShapeCopy.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QClipboard;
class QMimeData;

namespace brivo {

class Store;

struct ClipboardImage {
    std::string type; // "image/png", "image/svg+xml"
    QByteArray data;
};

struct ClipboardContent {
    std::optional<std::vector<ObjPtr>> objs;
    std::optional<ClipboardImage> image;
    std::optional<std::string> text;
};

class ClipboardManager {
public:
    explicit ClipboardManager(Store& store);

    Store& store;

    using Done = std::function<void()>;
    using Failed = std::function<void(const std::exception& error)>;
    // Non-empty objs win over text; neither leaves the clipboard as it is.
    void write(const std::vector<ObjPtr>& objs, const std::string& text = {}, const Done& done = {},
        const Failed& failed = {});
    using Received = std::function<void(ClipboardContent content)>;
    // Fails (through failed, or by throwing without it) for tagged shape
    // text that does not decode or names an unknown type.
    void read(const Received& received, const ExtraRefs& postProcess = {}, const Failed& failed = {});
    // What read gives for the given clipboard content; throws as read fails.
    ClipboardContent readMimeData(const QMimeData& data, const ExtraRefs& postProcess = {});

    // The clipboard text of shapes.
    static std::string shapesText(const std::vector<ObjPtr>& objs);
    // Lenient Base64: "-" reads as "+", "_" as "/", other characters outside
    // the alphabet are dropped; none for a length that leaves 1 over 4.
    static std::optional<QByteArray> decodeBase64(std::string_view text);

private:
    QClipboard* clipboard() const;
    // The clipboard text of shapes whose JSON text is given.
    static std::string taggedText(const std::string& json);
    // The compact JSON text of the list of the objects' JSON, written straight from them;
    // none when the writer would not give it.
    static std::optional<std::string> listText(const std::vector<ObjPtr>& objs);

    // The shapes text this manager put on the clipboard last, with the shapes as reading it
    // builds them: while the clipboard holds that very text, a paste copies them instead of
    // decoding it.
    struct Written {
        QString text;
        std::vector<ObjPtr> shapes;
    };
    std::optional<Written> written_;
};

} // namespace brivo
