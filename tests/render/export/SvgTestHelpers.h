/*
 * Holds helpers for judging exported SVG text from three sides: whether it is well-formed XML,
 * what it looks like once rendered, and what text its elements carry. The pictures from renderSvg
 * can be passed to differingShare or paintedCount, which reduce them to one number for a test to
 * hold against a limit. A failed render comes back as a null image, and differingShare rates that
 * as wholly different, so a broken SVG can't pass as a match.
 */
#pragma once

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <string>
#include <vector>

namespace brivo::test {

// Errors of an XML reader over the whole text; empty when well-formed.
inline std::string xmlError(const std::string& text)
{
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    // atEnd() also turns true once the reader has met an error, so malformed text ends the loop
    // too.
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString().toStdString() : std::string();
}

// The SVG rendered through Qt's SVG renderer onto a transparent image.
inline QImage renderSvg(const std::string& text, QSize size)
{
    QSvgRenderer renderer(QByteArray::fromStdString(text));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// Share of pixels whose premultiplied channels differ by more than 64.
inline double differingShare(const QImage& a, const QImage& b)
{
    // Equal sizes are needed because the loops index both images by the bounds of the first.
    if (a.size() != b.size() || a.isNull())
        return 1;
    QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    long long differ = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            int d = std::max({ std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                std::abs(qBlue(p[c]) - qBlue(q[c])), std::abs(qAlpha(p[c]) - qAlpha(q[c])) });
            if (d > 64)
                ++differ;
        }
    }
    // A 10 x 10 pair with 5 differing pixels gives 0.05.
    return double(differ) / (double(x.width()) * x.height());
}

// Counts pixels more than half opaque, so faint antialiased edges are left out.
inline long long paintedCount(const QImage& image)
{
    long long n = 0;
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            if (qAlpha(image.pixel(c, r)) > 127)
                ++n;
    return n;
}

// The text content of every element with the given name.
inline std::vector<std::string> textsOf(const std::string& svg, const QString& name)
{
    std::vector<std::string> out;
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    while (!reader.atEnd()) {
        reader.readNext();
        // readElementText takes character data alone: a child element inside a match raises a
        // reader error, which ends the loop.
        if (reader.isStartElement() && reader.name() == name)
            out.push_back(reader.readElementText().toStdString());
    }
    return out;
}

} // namespace brivo::test
