/*
 * Puts shapes, plain text and pictures on the application's clipboard and checks what the editor
 * reads back or pastes from it. The fixture gives a test its own editor holding a group g with
 * member m and a text t, and its helpers set clipboard text and return what a read delivers.
 * Shapes travel as Base64 of their JSON between two tags, so some tests call the encoder and
 * decoder directly to build or take apart such text. The clipboard outlives a single test, so a
 * test that reads it first sets it.
 */
#include "engine/editor/ClipboardManager.h"

#include "EditorTestEnv.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Image.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "tests/OutsidePictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

namespace brivo::test {
namespace {

class ClipboardManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before the editor and before the clipboard is used, since
        // the clipboard belongs to it.
        ensureWidgetApplication();
        editor = std::make_unique<Editor>();
        // The text of t holds characters outside ASCII, so a step that mangled its UTF-8 bytes on
        // the way through JSON and Base64 would show when the texts are compared.
        editor->loadFromJSON(
            pageJson(R"({"id":"g","type":"Group","left":0,"top":0,"width":10,"height":10,"children":[)"
                + rectJson("m", 0, 0, 10, 10) + "]},"
                + R"({"id":"t","type":"Text","left":0,"top":0,"width":50,"height":20,"text":"Grüße ☃"})"));
    }
    ClipboardContent read()
    {
        ClipboardContent content;
        // The callback fills a local by reference, so this helper relies on the read calling back
        // before it returns. If the callback is not run, the caller gets a content as it was
        // default-made.
        editor->clipboard.read([&](ClipboardContent c) { content = std::move(c); });
        return content;
    }
    void setText(const std::string& text)
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
    std::unique_ptr<Editor> editor;
};

TEST_F(ClipboardManagerTest, ShapesTravelAsTaggedBase64OfTheirJson)
{
    bool done = false;
    // The flag is checked right after the call, with no event loop run between, so the write must
    // report completion before it returns.
    editor->clipboard.write({ shapeById(*editor, "t") }, {}, [&] { done = true; });
    EXPECT_TRUE(done);
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_EQ(text.rfind("<pyx>", 0), 0u);
    ASSERT_EQ(text.substr(text.size() - 6), "</pyx>");
    // The opening tag takes 5 characters and the closing one 6, so 11 come off the length: a text
    // of 31 characters leaves the 20 from position 5.
    const auto bytes = ClipboardManager::decodeBase64(text.substr(5, text.size() - 11));
    ASSERT_TRUE(bytes);
    const Json records = Json::parse(bytes->toStdString());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["type"], "Text");

    const ClipboardContent first = read();
    ASSERT_TRUE(first.objs);
    ASSERT_EQ(first.objs->size(), 1u);
    const ObjPtr pasted = first.objs->front();
    // A read makes new objects with ids of their own and no parent, so they can be put into the
    // document next to the shapes they were copied from.
    EXPECT_NE(pasted->id, "t");
    EXPECT_EQ(pasted->parent, nullptr);
    EXPECT_EQ(pasted->toJSON()["text"], shapeById(*editor, "t")->toJSON()["text"]);
    // Reading the unchanged clipboard again must give yet another id, otherwise pasting twice
    // would put two objects with one id into the document.
    EXPECT_NE(read().objs->front()->id, pasted->id);
}

TEST_F(ClipboardManagerTest, AGroupAndItsMemberAreWrittenOnce)
{
    // Here m is passed both by itself and inside g. Without dropping the second mention it would
    // be pasted twice, once as a child and once beside the group.
    editor->clipboard.write({ shapeById(*editor, "g"), shapeById(*editor, "m") });
    const ClipboardContent content = read();
    ASSERT_TRUE(content.objs);
    ASSERT_EQ(content.objs->size(), 1u);
    EXPECT_EQ(content.objs->front()->type, "Group");
    EXPECT_EQ(content.objs->front()->children.size(), 1u);
}

// The pasted shapes as their records read, ids by their order.
std::string pastedText(const std::vector<ObjPtr>& objs)
{
    Json list = Json::array();
    for (const ObjPtr& obj : objs)
        list.push_back(obj->toJSON(true));
    std::string text = toJsonText(list);
    int next = 0;
    for (const ObjPtr& obj : objs) {
        // Ids differ from one read to the next, so they are replaced by numbers in traversal order
        // before texts are compared: for g with m, then t, the objects of g take #0 and #1 and t
        // takes #2. Replacing through the whole text also covers places where one record names the
        // id of another.
        obj->traverse([&](Obj& o, Obj*) {
            const std::string name = "#" + std::to_string(next++);
            for (size_t at = text.find(o.id); at != std::string::npos; at = text.find(o.id, at))
                text.replace(at, o.id.size(), name);
        });
    }
    return text;
}

// A paste of what this editor copied reads as the same text decoded does (here made to
// differ from it by a blank before it), also after the copied shapes changed.
TEST_F(ClipboardManagerTest, APasteOfOwnShapesReadsAsTheirTextDecoded)
{
    editor->clipboard.write({ shapeById(*editor, "g"), shapeById(*editor, "t") });
    const std::string written = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(written, ClipboardManager::shapesText({ shapeById(*editor, "g"), shapeById(*editor, "t") }));
    // These changes come after the copy, so the read has to give the values of the time of
    // copying: left is still 0, not 77. The fill colour of m is covered by the comparison of texts
    // below.
    shapeById(*editor, "t")->left = 77;
    shapeById(*editor, "m")->setField("fillColor", "#123456");
    const ClipboardContent own = read();
    ASSERT_TRUE(own.objs);
    ASSERT_EQ(own.objs->size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<Shape>(own.objs->back())->left, 0);
    setText(" " + written);
    const ClipboardContent decoded = read();
    ASSERT_TRUE(decoded.objs);
    EXPECT_EQ(pastedText(*own.objs), pastedText(*decoded.objs));
    // Another text on the clipboard is read as that text.
    setText(written.substr(0, 20));
    // The first 20 characters hold the opening tag but no closing one, so no shapes come back,
    // although the editor's last own copy was of shapes.
    EXPECT_FALSE(read().objs);
}

TEST_F(ClipboardManagerTest, TextIsReadByWhatItHoldsOnOneLine)
{
    const std::string tagged = ClipboardManager::shapesText({ shapeById(*editor, "m") });
    setText("see " + tagged + " here");
    EXPECT_TRUE(read().objs);
    // The line break lands 8 characters into the Base64. The decoder itself would skip it, but the
    // tags must be found on one line, so the whole is taken as text.
    setText("<pyx>" + tagged.substr(5, 8) + "\n" + tagged.substr(13));
    ClipboardContent broken = read();
    EXPECT_FALSE(broken.objs);
    EXPECT_TRUE(broken.text);

    // Only the svg element becomes the picture; the words before and after it are dropped.
    setText(R"(x <svg width="4" height="4"><rect width="4" height="4"/></svg> y)");
    ClipboardContent svg = read();
    ASSERT_TRUE(svg.image);
    EXPECT_EQ(svg.image->type, "image/svg+xml");
    EXPECT_EQ(
        svg.image->data.toStdString(), R"(<svg width="4" height="4"><rect width="4" height="4"/></svg>)");
    setText("<svg width=\"4\">\n</svg>");
    ClipboardContent lines = read();
    EXPECT_FALSE(lines.image);
    EXPECT_EQ(lines.text, "<svg width=\"4\">\n</svg>");

    editor->clipboard.write({}, "plain words");
    EXPECT_EQ(read().text, "plain words");
    // Writing nothing leaves the clipboard as it was, so the earlier words can still be read.
    editor->clipboard.write({}, "");
    EXPECT_EQ(read().text, "plain words");
}

TEST_F(ClipboardManagerTest, APngReadsBackAsAnImage)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    // PNG is lossless, so the colour can be compared exactly, and the unequal sides of 3 and 2
    // would reveal swapped dimensions.
    image.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto* data = new QMimeData();
    data->setData("image/png", png);
    // The clipboard takes ownership of the mime data, which is why it is made with new and not
    // deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    const ClipboardContent content = read();
    ASSERT_TRUE(content.image);
    EXPECT_EQ(content.image->type, "image/png");
    QImage back;
    ASSERT_TRUE(back.loadFromData(content.image->data, "PNG"));
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(QColor(back.pixel(1, 1)), QColor(10, 200, 30));
}

// Pictures in any format reach the loader as their own bytes: the platform's decode would
// refuse a large one before the loader could scale it down.
TEST_F(ClipboardManagerTest, PicturesOfEveryFormatArePastedThroughTheLoader)
{
    // This pixel format has no alpha channel, which JPEG could not store.
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(QColor(20, 160, 60));
    for (const char* format : { "jpeg", "webp", "tiff", "bmp" }) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Writing some of these formats depends on the installed image plugins. A missing one ends
        // the test here instead of looking like a failed paste.
        ASSERT_TRUE(picture.save(&buffer, format));
        auto* data = new QMimeData();
        data->setData(QStringLiteral("image/") + format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ShapeList pasted;
        editor->actions.paste(nullptr, [&](const ShapeList& shapes) { pasted = shapes; });
        ASSERT_EQ(pasted.size(), 1u);
        const auto* image = dynamic_cast<const Image*>(pasted.front().get());
        ASSERT_TRUE(image);
        // A width below 3000 shows that the loader scaled the picture down, and 3000 / 2000 = 1.5
        // must survive that, with a small allowance for rounding.
        EXPECT_LT(image->imageWidth, 3000);
        EXPECT_NEAR(image->imageWidth / image->imageHeight, 1.5, 0.01);
        EXPECT_FALSE(decodeDataUrlImage(image->imageData)->pixels().isNull());
    }
}

TEST_F(ClipboardManagerTest, PastedPicturesKeepNothingTheyNameOutsideThemselves)
{
    testing::OutsideFiles files;
    for (const testing::OutsideFiles::Case& c : files.cases()) {
        SCOPED_TRACE(c.name);
        setText("from a page: " + c.svg.toStdString());
        ShapeList pasted;
        editor->actions.paste(nullptr, [&](const ShapeList& shapes) { pasted = shapes; });
        ASSERT_EQ(pasted.size(), 1u);
        const auto* image = dynamic_cast<const Image*>(pasted.front().get());
        ASSERT_TRUE(image);
        const std::string& url = image->imageData;
        // The stored picture is a data URL, so its Base64 starts after the first comma. It is
        // decoded because names could not be searched for in the encoded form.
        const QByteArray stored
            = QByteArray::fromBase64(QByteArray::fromStdString(url.substr(url.find(',') + 1)));
        EXPECT_FALSE(stored.contains(files.path("").toUtf8())) << stored.constData();
        for (const char* name : { "relative.png", "x.png", "pipe#x", "xml-stylesheet" })
            EXPECT_FALSE(stored.contains(name)) << stored.constData();
        EXPECT_FALSE(testing::showsRed(decodeDataUrlImage(url)->pixels()));
    }
    // Asked once after the loop, so it covers the pasting as well as the decoding of the stored
    // pictures.
    EXPECT_FALSE(files.pipeOpened());
}

TEST_F(ClipboardManagerTest, Base64ReadsTheUrlAlphabetAndDropsStrayCharacters)
{
    // The bytes fb ff split into the 6-bit values 62, 63 and 60. The first two are the ones the
    // alphabets write differently, as + and / or as - and _, and 60 is 8 in both.
    const QByteArray expected = QByteArray::fromHex("fbff");
    EXPECT_EQ(ClipboardManager::decodeBase64("+/8="), expected);
    EXPECT_EQ(ClipboardManager::decodeBase64("-_8"), expected);
    EXPECT_EQ(ClipboardManager::decodeBase64(" -_\n8 = *"), expected);
    EXPECT_EQ(ClipboardManager::decodeBase64("aGk="), QByteArray("hi"));
    // Stray characters after the padding are dropped, as in the case with the asterisk, but
    // further letters of the alphabet there make the text invalid.
    EXPECT_FALSE(ClipboardManager::decodeBase64("aGk=ab"));
    EXPECT_EQ(ClipboardManager::decodeBase64(""), QByteArray());
}

TEST_F(ClipboardManagerTest, UndecodableShapesFailTheRead)
{
    int failures = 0;
    auto fail = [&](const std::exception&) { ++failures; };
    // The first text fails by its length: 5 characters leave one over after a group of 4, and its
    // 6 bits do not make a byte. The last is well-formed JSON whose type names no known shape.
    for (const std::string& text : { std::string("<pyx>abcde</pyx>"), std::string("<pyx>bm90IGpzb24=</pyx>"),
             "<pyx>" + QByteArray(R"([{"type":"Nope"}])").toBase64().toStdString() + "</pyx>" }) {
        setText(text);
        bool received = false;
        // A failed read reports only through the failure callback; the content callback must stay
        // unused, so a caller never gets half-read shapes.
        editor->clipboard.read([&](ClipboardContent) { received = true; }, {}, fail);
        EXPECT_FALSE(received) << text;
    }
    EXPECT_EQ(failures, 3);
}

} // namespace
} // namespace brivo::test
