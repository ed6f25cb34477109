#pragma once

// A canvas in a shown window whose frames are held against what a fresh editor paints.

#include "EditorTestEnv.h"
#include "engine/editor/EditorHost.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/shapes/Path.h"
#include "engine/view/CanvasWidget.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace brivo::test {


// A document as written keeps two decimals of a place; a move by a fraction or a drag at a
// zoom lands between them. Places are copied whole from the editor.
inline void withExactPlaces(Editor& editor, Json& obj)
{
    if (obj.contains("id") && obj["id"].is_string()) {
        if (const ShapePtr s = shapeById(editor, obj["id"].get<std::string>())) {
            obj["left"] = s->left;
            obj["top"] = s->top;
            if (const auto* p = dynamic_cast<const PathShape*>(s.get())) {
                Json points = Json::array();
                for (const Point& at : p->path)
                    points.push_back(Json::array({ at[0], at[1] }));
                obj["path"] = points;
            }
        }
    }
    if (obj.contains("children"))
        for (Json& child : obj["children"])
            withExactPlaces(editor, child);
}


inline void expectSamePixels(const QImage& a, const QImage& b, const std::string& when)
{
    ASSERT_EQ(a.size(), b.size()) << when;
    int differ = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++differ;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_EQ(differ, 0) << when << ": within " << where.x() << "," << where.y() << " " << where.width()
                         << "x" << where.height();
}

// The editor's pixels against a fresh one's in the same theme, of what the
// editor saves.
inline void expectAFreshRepaint(Editor& editor, EditorHost* host, const std::string& when)
{
    Editor reference(host);
    reference.setSize(editor.backingImage().width() / editor.canvas.ratio,
        editor.backingImage().height() / editor.canvas.ratio);
    reference.setDarkMode(editor.getDarkMode());
    reference.loadFromJSON(editor.saveToJSON());
    ASSERT_EQ(reference.getOrigin(), editor.getOrigin()) << when;
    const QImage& a = editor.backingImage();
    const QImage& b = reference.backingImage();
    ASSERT_EQ(a.size(), b.size()) << when;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << when << " pixel " << x << "," << y;
}

class FreshCanvasFixture : public ::testing::Test {
protected:
    // The window shows `document` at `width` x `height`.
    void showCanvas(int width, int height, const Json& document)
    {
        ensureWidgetApplication();
        holder = std::make_unique<QWidget>();
        holder->resize(width, height);
        canvas = new CanvasWidget(holder.get());
        holder->show();
        editor().loadFromJSON(document);
        editor().activateDefaultHandler();
    }
    void TearDown() override { holder.reset(); }

    Editor& editor() { return canvas->editor(); }
    ShapePtr shape(const std::string& id) { return shapeById(editor(), id); }
    std::vector<ShapePtr> shapes(std::initializer_list<const char*> ids)
    {
        std::vector<ShapePtr> list;
        for (const char* id : ids)
            list.push_back(shape(id));
        return list;
    }
    // The stats of the frame that shows what was just done.
    PagePainterStats frame()
    {
        editor().flushRepaint();
        return editor().painterStats();
    }
    // The view without the selection, pixel for pixel against a fresh editor's.
    void expectFreshPixels(const std::string& when)
    {
        editor().selection.deselectAll();
        editor().flushRepaint();
        Editor fresh;
        fresh.setSize(canvas->width(), canvas->height());
        fresh.setDarkMode(editor().getDarkMode());
        Json document = editor().saveToJSON();
        withExactPlaces(editor(), document);
        fresh.loadFromJSON(document);
        fresh.setScale(editor().canvas.scale);
        fresh.setOrigin(editor().getOrigin()[0], editor().getOrigin()[1]);
        fresh.repaint();
        expectSamePixels(editor().backingImage(), fresh.backingImage(), when);
    }

    std::unique_ptr<QWidget> holder;
    CanvasWidget* canvas = nullptr;
};

} // namespace brivo::test
