#include "engine/view/LinkBadge.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <cmath>

namespace brivo {

namespace {

class LinkBadgeWidget final : public QWidget {
public:
    LinkBadgeWidget(QWidget* parent, std::weak_ptr<WidgetOverlayHost::Opener> opener)
        : QWidget(parent)
        , opener_(std::move(opener))
    {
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
        QPen pen(QColor(0x00, 0x90, 0xff), 2 * 24.0 / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath box;
        box.moveTo(18, 13);
        box.lineTo(18, 19);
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
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (!isOpenableLink(link_))
            return;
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

class WidgetLinkBadge final : public ShapeLinkBadge {
public:
    explicit WidgetLinkBadge(LinkBadgeWidget* widget)
        : widget_(widget)
    { }
    ~WidgetLinkBadge() override { delete widget_.data(); }
    void place(const Rect& rect, const std::string& link) override
    {
        if (!widget_)
            return;
        const double x = rect[0][0], y = rect[0][1];
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6) {
            widget_->hide();
            return;
        }
        widget_->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(rect[1][0] - x)),
            int(std::lround(rect[1][1] - y)));
        widget_->setLink(link);
        widget_->show();
    }

private:
    // The canvas widget may go first and take its children with it.
    QPointer<LinkBadgeWidget> widget_;
};

} // namespace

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
{ }

std::unique_ptr<ShapeLinkBadge> WidgetOverlayHost::createLinkBadge()
{
    if (!canvasWidget_)
        return nullptr;
    return std::make_unique<WidgetLinkBadge>(new LinkBadgeWidget(canvasWidget_, opener_));
}

} // namespace brivo
