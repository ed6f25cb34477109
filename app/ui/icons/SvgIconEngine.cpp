/*
 * Renders SVG text into square pixmaps in a given colour and keeps the results for reuse. paint(),
 * pixmap() and scaledPixmap() lead to renderSvg(), which looks in a shared map and calls render()
 * only on a miss. The colour is worked out at each request, so a changed palette gives a new key
 * rather than a stale picture. The map has no lock, so calls must come from one thread.
 */
#include "app/ui/icons/SvgIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <cmath>
#include <unordered_map>

namespace brivo::ui::icons {

namespace {

QPixmap render(const QByteArray& svg, int size, const QColor& color, double rotation, qreal devicePixelRatio)
{
    // Size 14 at ratio 1.25 gives 17.5, rounded to 18 device pixels; the floor of 1 keeps size 0
    // from making a null pixmap.
    const int device = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QPixmap out(device, device);
    out.fill(Qt::transparent);
    QByteArray text = svg;
    // The hex form drops the alpha, which is applied below as painter opacity instead.
    if (color.isValid()) {
        text.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    }
    QSvgRenderer renderer(text);
    if (!renderer.isValid())
        return QPixmap();
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    if (color.isValid())
        painter.setOpacity(color.alphaF());
    if (rotation != 0) {
        // Turns the drawing about the centre of the square instead of its top left corner.
        painter.translate(device / 2.0, device / 2.0);
        painter.rotate(rotation);
        painter.translate(-device / 2.0, -device / 2.0);
    }
    renderer.render(&painter, QRectF(0, 0, device, device));
    painter.end();
    // Set after painting, because the painter would otherwise scale the device coordinates used
    // above by the ratio.
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

} // namespace

QPixmap renderSvg(
    const QByteArray& svg, int size, const QColor& color, double rotation, qreal devicePixelRatio)
{
    // Widgets ask for their icons on every repaint and make them anew at a
    // turn of the theme; the same drawing at the same size and colour is
    // rendered once.
    struct Key {
        QByteArray svg;
        int size;
        quint64 color;
        bool colored;
        double rotation;
        qreal ratio;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const
        {
            return qHashMulti(0, k.svg, k.size, k.color, k.colored, k.rotation, k.ratio);
        }
    };
    // Never freed: pixmaps outliving the application would be freed after it.
    static auto& rendered = *new std::unordered_map<Key, QPixmap, Hash>;
    // The colored flag tells no colour from transparent black, as both give 0.
    Key key { svg, size, color.isValid() ? quint64(color.rgba64()) : 0, color.isValid(), rotation, devicePixelRatio };
    if (const auto it = rendered.find(key); it != rendered.end())
        return it->second;
    QPixmap pixmap = render(svg, size, color, rotation, devicePixelRatio);
    // Each theme's icons at the sizes in use, many times over.
    constexpr size_t KEPT = 1024;
    // A full map is dropped whole; pixmaps already handed out stay valid because they share their
    // data by reference count.
    if (rendered.size() >= KEPT)
        rendered.clear();
    rendered.emplace(std::move(key), pixmap);
    return pixmap;
}

SvgIconEngine::SvgIconEngine(QByteArray svg, IconOptions options, bool fixedColours)
    : m_svg(std::move(svg))
    , m_options(options)
    , m_fixedColours(fixedColours)
{ }

QColor SvgIconEngine::colorFor(QIcon::Mode mode) const
{
    QColor color = m_options.color;
    if (!color.isValid())
        color = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    if (mode == QIcon::Disabled)
        color.setAlphaF(color.alphaF() * 0.5);
    return color;
}

void SvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 20 by 16 rectangle gives side 16, drawn 2 pixels in from the left.
    const int side = std::min(rect.width(), rect.height());
    QPixmap pm = scaledPixmap(QSize(side, side), mode, state, dpr);
    const QRect target(
        rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    painter->drawPixmap(target, pm);
}

QPixmap SvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap SvgIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    const int side = std::min(size.width(), size.height());
    // Left invalid, it keeps the drawing's fixed colours at full opacity.
    QColor color;
    if (!m_fixedColours)
        color = colorFor(mode);
    else if (mode == QIcon::Disabled)
        color = QColor(0, 0, 0, 128); // only the opacity is used: "currentColor" is absent
    return renderSvg(m_svg, side, color, m_options.rotation, scale);
}

QSize SvgIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
}

QIconEngine* SvgIconEngine::clone() const
{
    return new SvgIconEngine(m_svg, m_options, m_fixedColours);
}

} // namespace brivo::ui::icons
