/*
 * Shows a clickable icon for a shape's link and keeps it in place while the view moves. The host
 * makes the badges, and a registry shared with them lists the live ones and counts rounds. When
 * the view has changed, followView starts a new round and draws the links again; place stamps each
 * badge it reaches with that round, and badges with an older stamp are hidden. A click goes to the
 * host's opener or, if that is empty, to the desktop.
 */
#include "engine/view/LinkBadge.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/view/CanvasWidget.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <unordered_set>

namespace brivo {

class WidgetLinkBadge;

// The host owns this and the badges hold it weakly, so a badge that outlives the host simply skips
// the registry.
struct WidgetOverlayHost::Badges {
    std::unordered_set<WidgetLinkBadge*> live;
    unsigned round = 0; // counts the view changes the badges followed
};

namespace {

class LinkBadgeWidget final : public QWidget {
public:
    LinkBadgeWidget(QWidget* parent, std::weak_ptr<WidgetOverlayHost::Opener> opener)
        : QWidget(parent)
        , opener_(std::move(opener))
    {
        setObjectName(QStringLiteral("LinkBadge"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(16, 16);
    }
    void setLink(const std::string& link)
    {
        link_ = link;
        setToolTip(QString::fromStdString(link));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An external-link icon on a 24-unit grid, drawn at 16 px.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(width() / 24.0, height() / 24.0);
        // The width is in grid units: 2 * 24 / 16 = 3 units, which the scale of 16 / 24 turns back
        // into 2 px.
        QPen pen(QColor(0x00, 0x90, 0xff), 2 * 24.0 / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath box;
        box.moveTo(18, 13);
        box.lineTo(18, 19);
        // Angles count counterclockwise from the right, so -90 rounds the corner clockwise, from
        // (18, 19) down to (16, 21).
        box.arcTo(14, 17, 4, 4, 0, -90);
        box.lineTo(5, 21);
        box.arcTo(3, 17, 4, 4, -90, -90);
        box.lineTo(3, 8);
        box.arcTo(3, 6, 4, 4, 180, -90);
        box.lineTo(11, 6);
        p.drawPath(box);
        p.drawPolyline(QPolygonF({ QPointF(15, 3), QPointF(21, 3), QPointF(21, 9) }));
        p.drawLine(QPointF(10, 14), QPointF(21, 3));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Dragging off the badge before letting go cancels the click.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // setLink accepts any text, so the scheme is tested here, right before opening.
        if (!isOpenableLink(link_))
            return;
        // The host owns the opener. Once the host is gone the lock fails and a click does nothing.
        auto opener = opener_.lock();
        if (!opener)
            return;
        const QUrl url(QString::fromStdString(link_), QUrl::StrictMode);
        if (*opener)
            (*opener)(url);
        else
            QDesktopServices::openUrl(url);
    }

private:
    std::weak_ptr<WidgetOverlayHost::Opener> opener_;
    std::string link_;
};

} // namespace

class WidgetLinkBadge final : public ShapeLinkBadge {
public:
    WidgetLinkBadge(LinkBadgeWidget* widget, const std::shared_ptr<WidgetOverlayHost::Badges>& badges)
        : widget_(widget)
        , badges_(badges)
    {
        badges->live.insert(this);
    }
    ~WidgetLinkBadge() override
    {
        if (auto badges = badges_.lock())
            badges->live.erase(this);
        // The pointer is null when the canvas widget has already deleted its children, and
        // deleting null does nothing.
        delete widget_.data();
    }
    void place(const Rect& rect, const std::string& link) override
    {
        // The stamp comes before the early returns, so a badge hidden for its coordinates still
        // counts as placed in this round.
        if (auto badges = badges_.lock())
            round_ = badges->round;
        if (!widget_)
            return;
        const double x = rect[0][0], y = rect[0][1];
        // NaN, infinite or huge values have no usable int position, so the badge hides until it is
        // placed again.
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6) {
            widget_->hide();
            return;
        }
        widget_->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(rect[1][0] - x)),
            int(std::lround(rect[1][1] - y)));
        widget_->setLink(link);
        widget_->show();
    }
    // Hidden until its shape is drawn again; the shape keeps the badge.
    void hideUnless(unsigned round)
    {
        if (round_ != round && widget_)
            widget_->hide();
    }

private:
    // The canvas widget may go first and take its children with it.
    QPointer<LinkBadgeWidget> widget_;
    std::weak_ptr<WidgetOverlayHost::Badges> badges_;
    unsigned round_ = 0;
};

// Upper case passes, as in "HTTPS:", while "file:" and an address without a scheme are refused.
bool isOpenableLink(const std::string& link)
{
    const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

WidgetOverlayHost::WidgetOverlayHost(QWidget* canvasWidget, Mapper documentToScreen)
    : canvasWidget_(canvasWidget)
    , mapper_(std::move(documentToScreen))
    , badges_(std::make_shared<Badges>())
{ }

WidgetOverlayHost::~WidgetOverlayHost()
{
    // The repaint listener captures this, so it has to go before the host does.
    repaints_.dispose();
}

std::unique_ptr<ShapeLinkBadge> WidgetOverlayHost::createLinkBadge()
{
    if (!canvasWidget_)
        return nullptr;
    // The canvas widget makes its editor after this host, so the host looks
    // for it when the first badge is made.
    if (!following_) {
        // On another kind of canvas following_ stays false, and the owner has to call followView
        // itself.
        if (auto* canvas = qobject_cast<CanvasWidget*>(canvasWidget_)) {
            Editor* editor = &canvas->editor();
            repaints_
                = editor->onRepaint.addListener([this, editor](const RepaintEvent&) { followView(*editor); });
            following_ = true;
        }
    }
    return std::make_unique<WidgetLinkBadge>(new LinkBadgeWidget(canvasWidget_, opener_), badges_);
}

void WidgetOverlayHost::followView(Editor& editor)
{
    const View view { editor.getOrigin(), editor.getScale(), editor.getCurrentPage() };
    // Forgetting the view makes the next call with a live badge run the full pass, even when the
    // view has not moved since.
    if (badges_->live.empty()) {
        placedFor_.reset();
        return;
    }
    // Repaints come far more often than view changes, so an unchanged origin, scale and page end
    // the work here.
    if (placedFor_ == view)
        return;
    placedFor_ = view;
    const unsigned round = ++badges_->round;
    CanvasShapeTarget target(editor.canvas);
    target.overlay = this;
    // A badge sits up to 22 px beyond its shape's corner.
    constexpr double reach = 24;
    Rect area = editor.getBoundingRect();
    // The reach is in screen pixels and the area in document units: at scale 2, 24 px are 12
    // units.
    const double grow = reach / view.scale;
    area[0][0] -= grow;
    area[0][1] -= grow;
    area[1][0] += grow;
    area[1][1] += grow;
    std::vector<Shape*> stack;
    for (const ShapePtr& top : editor.getShapesInRect(area))
        stack.push_back(top.get());
    while (!stack.empty()) {
        Shape* shape = stack.back();
        stack.pop_back();
        // Children of a hidden shape are skipped with it, so their badges keep the old round and
        // are hidden below.
        if (!shape->visible)
            continue;
        // Only badges this host made are drawn again; a shape without a badge gets none here.
        if (shape->linkDOM && shape->linkDOM->host == this)
            shape->drawLink(target, editor.options.showDOM);
        for (const ObjPtr& child : shape->children)
            if (Shape* c = asShape(child.get()))
                stack.push_back(c);
    }
    for (WidgetLinkBadge* badge : badges_->live)
        badge->hideUnless(round);
}

} // namespace brivo
