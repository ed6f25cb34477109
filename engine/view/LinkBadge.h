#pragma once

// The link badge of shapes as a small widget over the canvas widget. The
// address comes from documents, so a click opens it only when its scheme
// is http, https or mailto. A pan keeps most of the page's pixels and
// draws no shape again there, so the host moves the badges itself when the
// view changes.

#include "engine/model/EventEmitter.h"
#include "engine/model/shapes/ShapeOverlay.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

namespace brivo {

class Editor;
class Page;

bool isOpenableLink(const std::string& link);

class WidgetOverlayHost final : public ShapeOverlayHost {
public:
    using Mapper = std::function<Point(const Point&)>;
    // Badges become children of canvasWidget; mapper takes document points
    // to the widget's pixels (the view transform without the pixel ratio).
    WidgetOverlayHost(QWidget* canvasWidget, Mapper documentToScreen);
    ~WidgetOverlayHost() override;

    std::unique_ptr<ShapeLinkBadge> createLinkBadge() override;
    Point documentToScreen(const Point& point) const override { return mapper_(point); }

    using Opener = std::function<void(const QUrl&)>;
    // What opens a checked address; the desktop's handler when empty.
    void setOpener(Opener opener) { *opener_ = std::move(opener); }

    // Moves the badges of shapes on screen after the view's origin, scale or
    // page changed, and hides the others. The host follows the editor of a
    // CanvasWidget by itself; other canvases call this after their repaints.
    void followView(Editor& editor);

    struct Badges;

private:
    struct View {
        Point origin;
        double scale = 1;
        const Page* page = nullptr;
        bool operator==(const View&) const = default;
    };

    // Shared with the badges, which may outlive the host inside the canvas widget.
    std::shared_ptr<Opener> opener_ = std::make_shared<Opener>();
    QWidget* canvasWidget_;
    Mapper mapper_;
    std::shared_ptr<Badges> badges_;
    std::optional<View> placedFor_;
    bool following_ = false;
    EventEmitter<std::monostate>::Handle repaints_;
};

} // namespace brivo
