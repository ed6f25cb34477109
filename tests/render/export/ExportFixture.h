/*
 * Shared helpers for the export tests: options in one call, decoding of the result, and a scene of
 * four recorded items. Each item pairs its bounds with a function that draws it into a recording.
 * Tests pick items by their position in the list, so the order here matters: box, ellipse, text,
 * clipped box.
 */
#pragma once

#include "engine/render/MemoCanvas.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/RecordedScene.h"

#include <QByteArray>
#include <QImage>
#include <cmath>
#include <optional>
#include <string>

namespace brivo::test {

inline ExportImageOptions optionsWith(double scale, double margin, const std::string& format = "image/png")
{
    ExportImageOptions o;
    o.scale = scale;
    o.margin = margin;
    o.format = format;
    return o;
}

// An export that gave no data becomes a null image, whose size is 0 x 0.
inline QImage decode(const std::optional<QByteArray>& data)
{
    return data ? QImage::fromData(*data) : QImage();
}

// Holds the characters that markup must escape, and ]]>, which ends a CDATA section. The SVG test
// searches for the escaped form, so the two change together.
inline const std::string TRICKY_TEXT = "A<&\"']]>B";

// A page of recorded shapes: a box of 100 x 50 at (20, 20), an ellipse, a
// text with markup characters, and a box inside a rotated container that
// clips its content to (60, 120)-(160, 180).
inline RecordedScene fixtureScene()
{
    RecordedScene scene;
    RecordedScene::Item box;
    box.bounds = Rect { Point { 20, 20 }, Point { 120, 70 } };
    box.build = [](MemoCanvas& m) {
        m.strokeColor = "$foreground";
        m.strokeWidth = 2;
        m.fillColor = "#3366cc";
        // A stroke of width 2 reaches 1 to either side of its line. Drawn from 21 to 119, it fills
        // the bounds of 20 to 120 exactly.
        m.rect(21, 21, 119, 69);
    };
    scene.items.push_back(std::move(box));

    RecordedScene::Item ellipse;
    ellipse.bounds = Rect { Point { 140, 20 }, Point { 200, 80 } };
    ellipse.build = [](MemoCanvas& m) {
        m.strokeWidth = 0;
        m.fillColor = "#cc3333";
        m.fillEllipse(140, 20, 200, 80);
    };
    scene.items.push_back(std::move(ellipse));

    RecordedScene::Item text;
    text.bounds = Rect { Point { 20, 80 }, Point { 200, 110 } };
    text.build = [](MemoCanvas& m) {
        m.font = "24px sans-serif";
        m.fontColor = "$foreground";
        m.fillText(24, 104, TRICKY_TEXT);
    };
    scene.items.push_back(std::move(text));

    RecordedScene::Item nested;
    nested.bounds = Rect { Point { 0, 0 }, Point { 120, 60 } };
    nested.transform = QTransform().translate(70, 110).rotate(30);
    // The clip is in page coordinates, while the bounds above are the item's own and reach the
    // page through the transform.
    nested.clip = Rect { Point { 60, 120 }, Point { 160, 180 } };
    nested.build = [](MemoCanvas& m) {
        m.strokeWidth = 0;
        m.fillColor = "#22aa44";
        m.fillRect(0, 0, 120, 60);
    };
    scene.items.push_back(std::move(nested));
    return scene;
}

} // namespace brivo::test
