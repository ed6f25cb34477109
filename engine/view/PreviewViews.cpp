/*
 * Shows shapes or a page as an image that is rendered once and then only painted. The layout gives
 * the width, and heightRatio gives the height. Most setters end in measure(true), which fixes the
 * height and always renders again, while a resize ends in measure(false), which renders only when
 * the measured size changed. The subclasses supply the ratio and the rendering.
 */
#include "engine/view/PreviewViews.h"

#include "engine/model/shapes/Page.h"
#include "engine/render/export/Preview.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace brivo {

PreviewView::PreviewView(QWidget* parent)
    : QWidget(parent)
{
    // With this flag a layout asks heightForWidth for the height instead of using the hint's.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PreviewView::setDarkMode(bool dark)
{
    if (dark == m_darkMode)
        return;
    m_darkMode = dark;
    measure(true);
}

void PreviewView::setMaxScale(double maxScale)
{
    m_maxScale = maxScale;
    measure(true);
}

void PreviewView::setScaleAdjust(double scaleAdjust)
{
    m_scaleAdjust = scaleAdjust;
    measure(true);
}

// Unlike the other setters this one draws nothing; the flag counts from the next render on.
void PreviewView::setUpdate(bool update)
{
    m_update = update;
}

int PreviewView::heightForWidth(int width) const
{
    // A width of 201 at ratio 0.75 gives 150.75, rounded to 151.
    return static_cast<int>(roundHalfUp(width * heightRatio()));
}

QSize PreviewView::sizeHint() const
{
    return { 200, heightForWidth(200) };
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone is ignored, as it is mostly the echo of setFixedHeight in measure.
    if (event->size().width() != m_measured.width())
        measure(false);
}

void PreviewView::measure(bool force)
{
    const int width = this->width();
    const int height = heightForWidth(width);
    const QSize size(width, height);
    if (!force && size == m_measured)
        return;
    // Stored before the height is set, so a resize event caused by that call finds its width
    // already measured and stops.
    m_measured = size;
    // Only the height follows: the width is the layout's, so no resize loop.
    if (this->height() != height)
        setFixedHeight(height);
    repaintPreview();
}

void PreviewView::repaintPreview()
{
    // A zero width or height leaves a null image, for which paintEvent draws nothing.
    if (m_measured.isEmpty()) {
        m_image = QImage();
    } else {
        m_image = render(m_measured, devicePixelRatioF());
    }
    update();
}

void PreviewView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QSizeF shown = m_image.deviceIndependentSize();
    // Centres by logical size: an image 300 pixels wide at pixel ratio 2 counts as 150, so in a
    // widget 200 wide it starts at x = 25.
    painter.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_image);
}

PYXShapeView::PYXShapeView(QWidget* parent)
    : PreviewView(parent)
{
    setObjectName(QStringLiteral("PYXShapeView"));
}

void PYXShapeView::setShapes(std::vector<std::shared_ptr<Shape>> shapes)
{
    m_shapes = std::move(shapes);
    measure(true);
}

void PYXShapeView::setHeightRatio(double ratio)
{
    m_heightRatio = ratio;
    measure(true);
}

QImage PYXShapeView::render(QSize box, double ratio) const
{
    PreviewOptions options;
    options.darkMode = m_darkMode;
    options.size = std::nullopt;
    options.maxSize = { static_cast<double>(box.width()), static_cast<double>(box.height()) };
    options.maxScale = m_maxScale;
    options.scaleAdjust = m_scaleAdjust;
    options.ratio = ratio;
    options.update = m_update;
    return renderToCanvas(m_shapes, options);
}

PYXPageView::PYXPageView(QWidget* parent)
    : PreviewView(parent)
{
    setObjectName(QStringLiteral("PYXPageView"));
}

void PYXPageView::setPage(std::shared_ptr<Page> page)
{
    m_page = std::move(page);
    measure(true);
}

double PYXPageView::heightRatio() const
{
    // A page of 800 by 600 gives 0.75. A page without a size, or with zero width, gets the same
    // value and avoids the division.
    if (m_page && m_page->size && (*m_page->size)[0] != 0)
        return (*m_page->size)[1] / (*m_page->size)[0];
    return 0.75;
}

QImage PYXPageView::render(QSize box, double ratio) const
{
    // The null image makes the view blank until a page is set.
    if (!m_page)
        return {};
    PreviewOptions options;
    options.darkMode = m_darkMode;
    if (m_page->size)
        options.size = geometry::Size { (*m_page->size)[0], (*m_page->size)[1] };
    else
        options.size = std::nullopt;
    options.maxSize = { static_cast<double>(box.width()), static_cast<double>(box.height()) };
    options.maxScale = m_maxScale;
    options.scaleAdjust = m_scaleAdjust;
    options.ratio = ratio;
    options.update = m_update;
    return renderToCanvas({ m_page }, options);
}

} // namespace brivo
