/*
 * Puts shapes or plain text on the system clipboard and turns what is found there back into
 * shapes, an image or text. Shapes travel as ordinary text: a JSON array, Base64 encoded between
 * two tags. Writing also remembers the shapes next to the exact text when they can be read back
 * unchanged, and a later read that meets the same text copies them instead of decoding and parsing
 * it. Errors while reading go to the failure callback, or to the caller as exceptions when there
 * is none.
 */
#include "engine/editor/ClipboardManager.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>

namespace brivo {

namespace {

constexpr std::string_view OPEN_TAG = "<pyx>";
constexpr std::string_view CLOSE_TAG = "</pyx>";

// The line of text that holds `open` followed by `close`, from the first
// open to the last close of that line.
std::optional<std::string_view> taggedPart(
    std::string_view text, std::string_view open, std::string_view close, bool inner)
{
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        const size_t a = line.find(open);
        if (a != std::string_view::npos) {
            const size_t b = line.rfind(close);
            // Refuses a closing tag that starts before the opening one has ended. In
            // "<pyx>QQ</pyx>" a is 0 and b is 7, so the inner part starts at 5 and is 2 long.
            if (b != std::string_view::npos && b >= a + open.size()) {
                if (inner)
                    return line.substr(a + open.size(), b - a - open.size());
                return line.substr(a, b + close.size() - a);
            }
        }
        // After the last line this is one past the text size, which ends the loop.
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

} // namespace

ClipboardManager::ClipboardManager(Store& store)
    : store(store)
{ }

QClipboard* ClipboardManager::clipboard() const
{
    // The clipboard needs a GUI application; with a console application, or none at all, the cast
    // gives null and the callers handle that.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

std::string ClipboardManager::shapesText(const std::vector<ObjPtr>& objs)
{
    Json list = Json::array();
    for (Json& json : serializeShapes(objs))
        list.push_back(std::move(json));
    return taggedText(toJsonText(list));
}

std::optional<std::string> ClipboardManager::listText(const std::vector<ObjPtr>& objs)
{
    // The document writer writes one tree at a time: the objects as the children of one
    // that holds them without becoming their parent, whose own keys are cut off.
    Obj holder;
    holder.id.clear();
    holder.children = objs;
    const std::string text = documentText(holder);
    holder.children.clear();
    constexpr std::string_view head = R"({"id":"","type":"Obj","parent":null,"children":)";
    // Cutting by position holds just for this exact frame, so any other output, or an empty list,
    // returns nothing and write() falls back to shapesText().
    if (objs.empty() || !text.starts_with(head) || !text.ends_with("]}"))
        return std::nullopt;
    // The extra 1 drops the holder's closing brace: "[{...}]}" after the head becomes "[{...}]".
    return text.substr(head.size(), text.size() - head.size() - 1);
}

std::string ClipboardManager::taggedText(const std::string& json)
{
    // fromRawData does not copy, so json has to stay alive until toBase64 has run, as it does
    // within this expression.
    const QByteArray base64 = QByteArray::fromRawData(json.data(), qsizetype(json.size())).toBase64();
    std::string out;
    out.reserve(OPEN_TAG.size() + size_t(base64.size()) + CLOSE_TAG.size());
    out += OPEN_TAG;
    out.append(base64.constData(), size_t(base64.size()));
    out += CLOSE_TAG;
    return out;
}

// Takes both the standard and the URL alphabet and skips every other character, so padding and
// line breaks do no harm. A count that leaves one digit over fails, since 6 bits cannot make a
// byte.
std::optional<QByteArray> ClipboardManager::decodeBase64(std::string_view text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+' || c == '-')
            return 62;
        if (c == '/' || c == '_')
            return 63;
        return -1;
    };
    std::vector<int> digits;
    digits.reserve(text.size());
    for (char c : text) {
        const int v = value(c);
        if (v >= 0)
            digits.push_back(v);
    }
    if (digits.size() % 4 == 1)
        return std::nullopt;
    QByteArray out;
    out.reserve(qsizetype(digits.size() * 3 / 4));
    size_t i = 0;
    for (; i + 4 <= digits.size(); i += 4) {
        // Four 6-bit digits form 24 bits, or three bytes: "TWFu" gives 19, 22, 5 and 46, which is
        // 0x4D616E, "Man".
        const int n = digits[i] << 18 | digits[i + 1] << 12 | digits[i + 2] << 6 | digits[i + 3];
        out.append(char(n >> 16 & 0xff)).append(char(n >> 8 & 0xff)).append(char(n & 0xff));
    }
    const size_t rest = digits.size() - i;
    // Two digits left over carry one byte and three carry two; the spare low bits are dropped.
    // "TQ" gives 0x4D0000, so "M".
    if (rest == 2) {
        const int n = digits[i] << 18 | digits[i + 1] << 12;
        out.append(char(n >> 16 & 0xff));
    } else if (rest == 3) {
        const int n = digits[i] << 18 | digits[i + 1] << 12 | digits[i + 2] << 6;
        out.append(char(n >> 16 & 0xff)).append(char(n >> 8 & 0xff));
    }
    return out;
}

// Shapes take precedence over the text. With neither, the clipboard stays as it is and done is
// still called.
void ClipboardManager::write(
    const std::vector<ObjPtr>& objs, const std::string& text, const Done& done, const Failed& failed)
{
    std::string content;
    // Shapes that read back from their text as from their JSON are kept for the paste, and
    // their text is written straight from them, without the JSON tree.
    std::optional<std::vector<ObjPtr>> readable;
    if (!objs.empty()) {
        const std::vector<ObjPtr> top = filterTopLevel(objs);
        readable = readableTopShapes(store.instantiator, top);
        std::optional<std::string> json;
        if (readable)
            json = listText(top);
        content = json ? taggedText(*json) : shapesText(objs);
    } else if (!text.empty()) {
        content = text;
    }
    if (!content.empty()) {
        QClipboard* board = clipboard();
        if (!board) {
            const Error error("Clipboard is not available");
            // Leaves before written_ is touched, and done is not called.
            if (failed)
                return failed(error);
            throw error;
        }
        const QString written = QString::fromStdString(content);
        // Remembered shapes must match the text last written, so the earlier ones go even when the
        // new shapes cannot be kept.
        written_.reset();
        if (readable)
            written_ = Written { written, std::move(*readable) };
        auto* data = new QMimeData();
        data->setText(written);
        // The clipboard takes ownership of data, so it is not deleted here.
        board->setMimeData(data);
    }
    if (done)
        done();
}

ClipboardContent ClipboardManager::readMimeData(const QMimeData& data, const ExtraRefs& postProcess)
{
    ClipboardContent content;
    for (const QString& format : data.formats()) {
        if (format == "text/plain") {
            const QString shown = data.text();
            // Equal text is the whole test for reusing the remembered shapes; anything else copied
            // since then differs and takes the parsing path.
            if (written_ && shown == written_->text) {
                content.objs = copyReadShapes(store, written_->shapes, postProcess);
                continue;
            }
            const std::string text = shown.toStdString();
            // Tagged shapes are looked for first, then SVG markup, and what remains is plain text.
            // Once the tags are found, bad content throws instead of being pasted as text.
            if (auto tagged = taggedPart(text, OPEN_TAG, CLOSE_TAG, true)) {
                const std::optional<QByteArray> bytes = decodeBase64(*tagged);
                if (!bytes)
                    throw Error("The clipboard text is not valid Base64");
                // Invalid UTF-8 becomes replacement characters, as a browser decodes it.
                const std::string json = QString::fromUtf8(*bytes).toStdString();
                const Json parsed = parseDocumentText(json);
                if (!parsed.is_array())
                    throw Error("The clipboard text holds no shapes");
                std::vector<Json> records(parsed.begin(), parsed.end());
                content.objs = deserializeShapes(store, records, postProcess);
            } else if (auto svg = taggedPart(text, "<svg", "</svg>", false)) {
                // The byte array copies the markup, which is needed because svg points into the
                // local text.
                content.image
                    = ClipboardImage { "image/svg+xml", QByteArray(svg->data(), qsizetype(svg->size())) };
            } else {
                content.text = text;
            }
        }
    }
    // The picture's own bytes, for the loader's limits and scaling: the platform's decode
    // refuses large pictures with no reason given. PNG first, as it loses nothing.
    QStringList types = data.formats().filter(QRegularExpression(QStringLiteral("^image/")));
    // Moves PNG to the front and keeps the order of the rest: jpeg, png, bmp becomes png, jpeg,
    // bmp.
    std::stable_partition(types.begin(), types.end(), [](const QString& t) { return t == "image/png"; });
    // An image format replaces any SVG found in the text, while shapes or text already read stay
    // in the content beside it.
    if (!types.isEmpty())
        content.image = ClipboardImage { types.front().toStdString(), data.data(types.front()) };
    // Some platforms offer a picture only as an image object.
    if (!content.image && data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull()) {
            // Encoded as PNG so that the receiver gets bytes and a type, as with the formats
            // above.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            content.image = ClipboardImage { "image/png", png };
        }
    }
    return content;
}

void ClipboardManager::read(const Received& received, const ExtraRefs& postProcess, const Failed& failed)
{
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data) {
        // No clipboard or no data counts as empty content, not as a failure.
        if (received)
            received({});
        return;
    }
    ClipboardContent content;
    try {
        content = readMimeData(*data, postProcess);
    } catch (const std::exception& e) {
        // Rethrows the original exception, so a caller without a failure callback sees its real
        // type.
        if (!failed)
            throw;
        failed(e);
        return;
    }
    // Called outside the try block, so an exception thrown by the receiver reaches the caller and
    // is not reported as a failed read.
    if (received)
        received(std::move(content));
}

} // namespace brivo
