#pragma once

#include "engine/render/MemoCanvas.h"
#include "engine/render/export/ExportScene.h"

#include <QTransform>
#include <functional>
#include <optional>
#include <vector>

namespace brivo {

// A scene of recorded items, each placed by its container chain: the
// transform of all its parents and their clip, in document units. A selected
// item exports as it appears on the page, inside its parents' clip.
class RecordedScene : public ExportScene {
public:
    struct Item {
        Rect bounds { Point { 0, 0 }, Point { 0, 0 } }; // drawn area in the item's own space
        std::function<void(MemoCanvas&)> build; // records the item's drawing
        QTransform transform; // parents' transforms, own space to document
        std::optional<Rect> clip; // parents' clip, in document units
        MemoCanvas memo;
    };

    std::vector<Item> items;
    // Indices of the items to draw; empty draws them all.
    std::vector<size_t> selection;
    // Set for a page, which applies the view transform when drawn.
    bool isPage = true;

    std::optional<Rect> viewport(Canvas& canvas) override;
    void record(Canvas& canvas) override;
    void draw(Canvas& canvas) override;
    bool appliesViewTransform() const override { return isPage; }

private:
    std::vector<size_t> drawn() const;
    static std::optional<Rect> areaOf(const Item& item);
};

} // namespace brivo
