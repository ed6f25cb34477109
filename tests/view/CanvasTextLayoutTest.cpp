// Typing lays out again only the paragraph typed into, moves the ones after
// it, and asks to repaint only what changed; the result is the layout a
// fresh surface makes of the same text.
#include "engine/view/CanvasTextLayout.h"

#include "ViewTestApp.h"
#include "engine/render/CssColor.h"
#include "engine/view/RichTextSurface.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace brivo {
namespace {

Json paragraphs(const std::vector<std::string>& texts)
{
    Json content = Json::array();
    for (const std::string& text : texts)
        content.push_back({ { "type", "paragraph" }, { "attrs", { { "textAlign", "left" } } },
            { "content", Json::array({ { { "type", "text" }, { "text", text } } }) } });
    return { { "type", "doc" }, { "content", content } };
}

textLayout::TextShape wrappedShape()
{
    textLayout::TextShape shape;
    shape.wordWrap = true;
    shape.innerWidth = 260;
    shape.innerHeight = 400;
    shape.vertAlign = "top";
    shape.fontColor = "#000000";
    return shape;
}

struct Surface {
    RichTextSurface surface;
    std::vector<QRectF> updates;
    explicit Surface(const Json& doc)
    {
        richText::RunStyle style;
        style.resolveColor
            = [](const std::string& c) { return parseCssColor(c).value_or(QColor(Qt::black)); };
        surface.setRunStyle(style);
        surface.setContent(doc);
        surface.canvasLayout().setShape(wrappedShape(), 1.5, { 6, 4 });
        surface.resize(420, 700);
        QObject::connect(&surface.canvasLayout(), &QAbstractTextDocumentLayout::update, &surface,
            [this](const QRectF& rect) { updates.push_back(rect); });
    }
    QTextBlock block(int n) const { return surface.document()->findBlockByNumber(n); }
    QRectF rows(int n) const
    {
        return surface.canvasLayout().blockBoundingRect(block(n)).adjusted(-1000, 0, 1000, 0);
    }
    QRectF damage() const
    {
        QRectF all;
        for (const QRectF& r : updates)
            all |= r;
        return all;
    }
};

// Every line of every block where a fresh layout of the same text puts it.
void expectFreshLayout(const Surface& edited)
{
    Surface fresh(edited.surface.getJSON());
    ASSERT_EQ(edited.surface.document()->blockCount(), fresh.surface.document()->blockCount());
    for (int n = 0; n < fresh.surface.document()->blockCount(); ++n) {
        const QTextLayout* a = edited.block(n).layout();
        const QTextLayout* b = fresh.block(n).layout();
        EXPECT_NEAR(a->position().x(), b->position().x(), 1e-6) << "block " << n;
        EXPECT_NEAR(a->position().y(), b->position().y(), 1e-6) << "block " << n;
        ASSERT_EQ(a->lineCount(), b->lineCount()) << "block " << n;
        for (int i = 0; i < a->lineCount(); ++i) {
            EXPECT_EQ(a->lineAt(i).textStart(), b->lineAt(i).textStart()) << "block " << n << " line " << i;
            EXPECT_EQ(a->lineAt(i).textLength(), b->lineAt(i).textLength()) << "block " << n << " line " << i;
            EXPECT_NEAR(a->lineAt(i).y(), b->lineAt(i).y(), 1e-6) << "block " << n << " line " << i;
        }
    }
}

TEST(CanvasTextLayoutTest, TypingLaysOutAndRepaintsOnlyWhatChanged)
{
    viewtest::ensureApplication();
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
    Surface s(paragraphs({ words + " " + words, words, words + " " + words }));
    const int lines = s.block(1).layout()->lineCount();
    ASSERT_GT(lines, 1);

    // A letter that does not change the paragraph's height: only that paragraph repaints.
    QTextCursor cursor(s.block(1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    s.updates.clear();
    cursor.insertText("x");
    ASSERT_FALSE(s.updates.empty());
    EXPECT_TRUE(s.damage().intersects(s.rows(1)));
    EXPECT_FALSE(s.damage().intersects(s.rows(0).adjusted(0, 0, 0, -s.rows(0).height() / 2)));
    EXPECT_FALSE(s.damage().intersects(s.rows(2).adjusted(0, s.rows(2).height() / 2, 0, 0)));
    expectFreshLayout(s);

    // Words that add lines move the paragraphs after it, which repaint too.
    const double thirdTop = s.block(2).layout()->position().y();
    s.updates.clear();
    cursor.insertText(" and many more words that surely need another line or two here");
    EXPECT_GT(s.block(1).layout()->lineCount(), lines);
    EXPECT_GT(s.block(2).layout()->position().y(), thirdTop);
    EXPECT_TRUE(s.damage().intersects(s.rows(2)));
    EXPECT_FALSE(s.damage().intersects(s.rows(0).adjusted(0, 0, 0, -s.rows(0).height() / 2)));
    expectFreshLayout(s);

    // Splitting a paragraph, joining it again by undo, and a mark over two paragraphs.
    cursor.insertBlock();
    expectFreshLayout(s);
    s.surface.document()->undo();
    expectFreshLayout(s);
    cursor.setPosition(s.block(0).position() + 4);
    cursor.setPosition(s.block(1).position() + 8, QTextCursor::KeepAnchor);
    s.surface.setTextCursor(cursor);
    s.surface.toggleMark("bold");
    expectFreshLayout(s);
}

// A paint limited to a clip leaves out the text outside it, and draws every
// pixel inside it as a whole paint does, also where the clip cuts a line.
TEST(CanvasTextLayoutTest, ClippedPaintMatchesAWholePaintInsideTheClip)
{
    viewtest::ensureApplication();
    const std::string words = "Quick brown foxes jump over lazy dogs while typing goes on and on";
    Surface s(paragraphs({ words, words, words, words }));
    s.surface.show();
    QImage whole(s.surface.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    s.surface.render(&whole);

    const QTextLayout* layout = s.block(1).layout();
    const QTextLine line = layout->lineAt(1);
    const double middle = layout->position().y() + line.y() + line.height() / 2;
    const QRect clip(0, int(middle), s.surface.width(), int(3 * line.height()));
    QImage part(s.surface.size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::white);
    s.surface.render(&part, clip.topLeft(), QRegion(clip));
    int inked = 0;
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x) {
            ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
            inked += qGray(whole.pixel(x, y)) < 128;
        }
    EXPECT_GT(inked, 100);
}

} // namespace
} // namespace brivo
