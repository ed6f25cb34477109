#pragma once

#include "app/ui/icons/Icons.h"

#include <QByteArray>
#include <QIconEngine>

namespace brivo::ui::icons {

// Draws an SVG through QSvgRenderer, filling in "currentColor" at paint time: the fixed
// colour of the options, else the application's button text colour (disabled at 50 %).
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QByteArray svg, IconOptions options, bool fixedColours = false);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override { return QStringLiteral("brivo-svg"); }

    QColor colorFor(QIcon::Mode mode) const;

private:
    QByteArray m_svg;
    IconOptions m_options;
    bool m_fixedColours;
};

// Renders `svg` (with "currentColor" replaced by `color` unless empty) into a square pixmap.
QPixmap renderSvg(
    const QByteArray& svg, int size, const QColor& color, double rotation, qreal devicePixelRatio);

} // namespace brivo::ui::icons
