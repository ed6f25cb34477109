#pragma once

// The link badge of shapes as a small widget over the canvas widget. The
// address comes from documents, so a click opens it only when its scheme
// is http, https or mailto.

#include "engine/model/shapes/ShapeOverlay.h"

#include <QUrl>
#include <functional>

class QWidget;

namespace brivo {

bool isOpenableLink(const std::string& link);

class WidgetOverlayHost final : public ShapeOverlayHost {
public:
    using Mapper = std::function<Point(const Point&)>;
    // Badges become children of canvasWidget; mapper takes document points
    // to the widget's pixels (the view transform without the pixel ratio).
    WidgetOverlayHost(QWidget* canvasWidget, Mapper documentToScreen);

    std::unique_ptr<ShapeLinkBadge> createLinkBadge() override;
    Point documentToScreen(const Point& point) const override { return mapper_(point); }

    using Opener = std::function<void(const QUrl&)>;
    // What opens a checked address; the desktop's handler when empty.
    void setOpener(Opener opener) { *opener_ = std::move(opener); }

private:
    // Shared with the badges, which may outlive the host inside the canvas widget.
    std::shared_ptr<Opener> opener_ = std::make_shared<Opener>();
    QWidget* canvasWidget_;
    Mapper mapper_;
};

} // namespace brivo
