/*
 * Writes drawing calls as SVG text instead of pixels. Paint calls append elements to the body,
 * taking colour, line style, alpha and transform from the current state, while clips add a
 * definition and open a group. Save and restore keep count of the open groups, so that each clip
 * ends with the state it was set in. The final document joins header, definitions and body, and
 * closes the groups still open.
 */
#include "engine/render/export/SvgContext2D.h"

#include "engine/model/JsonWriter.h"

#include <QBuffer>
#include <cmath>

namespace brivo {

namespace {

// Thousandths are far below a device pixel at any export scale and keep
// large documents compact.
std::string num(double v)
{
    // NaN and infinity are not valid SVG numbers, so they become 0.
    if (!std::isfinite(v))
        return "0";
    // 1.23456 becomes 1.235. A tiny negative such as -0.0004 rounds to negative zero, which the
    // next line turns into plain 0.
    double r = std::round(v * 1000) / 1000;
    return jsNumberText(r == 0 ? 0 : r);
}

std::string colorText(const QColor& c)
{
    return "rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue())
        + ")";
}

// Writes the value as it stands, so text that may hold quotes or markup must go through escapeXml
// first.
std::string attr(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string imageDataUrl(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

} // namespace

// Returns plain printable ASCII unchanged after one scan; other text is rebuilt character by
// character. Quotes are escaped too, so the result fits both attributes and element content.
std::string escapeXml(std::string_view text)
{
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') {
            plain = false;
            break;
        }
    if (plain)
        return std::string(text);
    // Through UTF-16 so that invalid UTF-8 becomes U+FFFD instead of bytes an
    // XML reader refuses.
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::string out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s[i].unicode();
        // A surrogate pair is one character outside the basic plane and takes two units, hence the
        // extra step. A lone half can't be encoded and becomes U+FFFD.
        if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        }
        switch (cp) {
        case '&':
            out += "&#38;";
            continue;
        case '<':
            out += "&#60;";
            continue;
        case '>':
            out += "&#62;";
            continue;
        case '"':
            out += "&#34;";
            continue;
        case '\'':
            out += "&#39;";
            continue;
        default:
            break;
        }
        // XML 1.0 does not allow these characters even as numeric references, so they are left
        // out.
        if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF)
            continue;
        char32_t one[1] = { cp };
        out += QString::fromUcs4(one, 1).toStdString();
    }
    return out;
}

// Turns Qt's path elements into path commands. A move to 0,0 with lines to 10,0, 10,10 and back to
// 0,0 gives "M0 0L10 0L10 10Z".
std::string svgPathData(const QPainterPath& path)
{
    std::string d;
    d.reserve(size_t(path.elementCount()) * 12);
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            start = QPointF(e.x, e.y);
            d += "M" + num(e.x) + " " + num(e.y);
        } else if (e.isLineTo()) {
            // A line back to the start that ends the subpath is how Qt keeps a
            // closed subpath; Z gives it a join instead of two caps. The
            // context moves the end of an open one off its start.
            bool last = i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo();
            if (last && e.x == start.x() && e.y == start.y() && i > 0)
                d += "Z";
            else
                d += "L" + num(e.x) + " " + num(e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += "C" + num(e.x) + " " + num(e.y) + " " + num(c2.x) + " " + num(c2.y) + " " + num(end.x) + " "
                + num(end.y);
            i += 2;
            // Closed on the curve's end: the context moves the end of an
            // open subpath off its start.
            if ((i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo()) && end.x == start.x()
                && end.y == start.y())
                d += "Z";
        }
    }
    return d;
}

// A size that is negative, NaN or infinite becomes 0, so the header gets valid numbers.
SvgContext2D::SvgContext2D(double width, double height)
    : w(std::isfinite(width) && width > 0 ? width : 0)
    , h(std::isfinite(height) && height > 0 ? height : 0)
{ }

// The order is that of SVG's matrix(a b c d e f), with the translation last. An identity transform
// is left out to save space.
std::string SvgContext2D::transformAttribute() const
{
    const QTransform& t = state().transform;
    if (t.isIdentity())
        return "";
    return attr("transform",
        "matrix(" + num(t.m11()) + " " + num(t.m12()) + " " + num(t.m21()) + " " + num(t.m22()) + " "
            + num(t.dx()) + " " + num(t.dy()) + ")");
}

// Leaves the tag open for the caller to add its paint and close it. The source's own path text is
// preferred when there is one, and it is escaped because it may hold any characters. The
// coordinates stay in user space, with the transform as an attribute.
void SvgContext2D::openPath(const QPainterPath& userPath, const Path2D* source)
{
    body += "<path";
    body += attr(
        "d", escapeXml(source && !source->pathData.empty() ? source->pathData : svgPathData(userPath)));
    body += transformAttribute();
    if (state().globalAlpha < 1)
        body += attr("opacity", num(state().globalAlpha));
}

void SvgContext2D::paintFill(const QPainterPath& userPath, const Path2D* source)
{
    const QColor& c = state().fillColor;
    if (c.alpha() == 0)
        return;
    openPath(userPath, source);
    body += attr("fill", colorText(c));
    // The colour text has no alpha, so it goes into an attribute of its own: 128 of 255 is written
    // as 0.502. The global alpha is separate and was written as opacity by openPath.
    if (c.alpha() < 255)
        body += attr("fill-opacity", num(c.alphaF()));
    if (userPath.fillRule() == Qt::OddEvenFill)
        body += attr("fill-rule", "evenodd");
    body += attr("stroke", "none");
    body += attr("paint-order", "stroke fill markers");
    body += "/>\n";
}

void SvgContext2D::paintStroke(const QPainterPath& userPath, const Path2D* source)
{
    const Context2DState& s = state();
    // The negated comparison also skips a width of NaN.
    if (s.strokeColor.alpha() == 0 || !(s.lineWidth > 0))
        return;
    openPath(userPath, source);
    body += attr("fill", "none");
    body += attr("stroke", colorText(s.strokeColor));
    if (s.strokeColor.alpha() < 255)
        body += attr("stroke-opacity", num(s.strokeColor.alphaF()));
    body += attr("stroke-width", num(s.lineWidth));
    // Butt caps and miter joins are SVG's defaults and need no attribute.
    if (s.lineCap != LineCap::Butt)
        body += attr("stroke-linecap", s.lineCap == LineCap::Round ? "round" : "square");
    if (s.lineJoin != LineJoin::Miter)
        body += attr("stroke-linejoin", s.lineJoin == LineJoin::Round ? "round" : "bevel");
    // Written each time, because SVG's default limit of 4 differs from the canvas default of 10.
    body += attr("stroke-miterlimit", num(s.miterLimit));
    if (!s.lineDash.empty()) {
        std::string dash;
        for (double d : s.lineDash)
            dash += (dash.empty() ? "" : " ") + num(d);
        body += attr("stroke-dasharray", dash);
        if (s.lineDashOffset != 0)
            body += attr("stroke-dashoffset", num(s.lineDashOffset));
    }
    body += attr("paint-order", "fill stroke markers");
    body += "/>\n";
}

// SVG has no clip that applies from some point on, so the clip becomes a group around what
// follows. A second clip nests inside the first, which intersects the two as on a canvas. The
// transform is stored with the definition, since the group itself has none.
void SvgContext2D::paintClip(const QPainterPath& userPath)
{
    const std::string id = "clip" + std::to_string(++nextClipId);
    defs += "<clipPath" + attr("id", id) + " clipPathUnits=\"userSpaceOnUse\"><path"
        + attr("d", svgPathData(userPath)) + transformAttribute()
        + (userPath.fillRule() == Qt::OddEvenFill ? attr("clip-rule", "evenodd") : "") + "/></clipPath>\n";
    body += "<g" + attr("clip-path", "url(#" + id + ")") + ">\n";
    ++openGroups;
}

void SvgContext2D::paintText(const std::string& text, double x, double y)
{
    const Context2DState& s = state();
    if (text.empty() || s.fillColor.alpha() == 0)
        return;
    std::string families;
    for (const std::string& f : s.font.families) {
        if (!families.empty())
            families += ", ";
        // Generic names lose their meaning when quoted, so only the other families get quotes.
        families += isGenericFontFamily(f) ? f : "'" + f + "'";
    }
    body += "<text" + attr("x", num(x)) + attr("y", num(y)) + transformAttribute();
    body += attr("font-family", escapeXml(families)) + attr("font-size", num(s.font.sizePx));
    if (s.font.weight != 400)
        body += attr("font-weight", std::to_string(s.font.weight));
    if (s.font.italic)
        body += attr("font-style", "italic");
    body += attr("fill", colorText(s.fillColor));
    if (s.fillColor.alpha() < 255)
        body += attr("fill-opacity", num(s.fillColor.alphaF()));
    if (s.globalAlpha < 1)
        body += attr("opacity", num(s.globalAlpha));
    // Without this attribute a reader would collapse runs of spaces and trim the ends.
    body += " xml:space=\"preserve\">" + escapeXml(text) + "</text>\n";
}

void SvgContext2D::paintImage(const QImage& image, double x, double y, double iw, double ih)
{
    if (image.isNull())
        return;
    body += "<image" + attr("x", num(x)) + attr("y", num(y)) + attr("width", num(iw))
        + attr("height", num(ih));
    // Lets the image stretch to the given width and height instead of keeping its proportions.
    body += transformAttribute() + attr("preserveAspectRatio", "none");
    if (state().globalAlpha < 1)
        body += attr("opacity", num(state().globalAlpha));
    // The key stands for the image's content, so an image drawn repeatedly is encoded once; its
    // data address is still written into each element.
    const qint64 key = image.cacheKey();
    auto found = imageUrls.find(key);
    if (found == imageUrls.end())
        found = imageUrls.emplace(key, imageDataUrl(image)).first;
    body += attr("xlink:href", escapeXml(found->second)) + "/>\n";
}

void SvgContext2D::closeGroups(int count)
{
    for (int i = 0; i < count; ++i)
        body += "</g>\n";
}

// Sets the outer count aside and starts from zero. With one clip, a save and two more clips, the
// restore closes two groups and the count returns to 1.
void SvgContext2D::onSave()
{
    savedGroups.push_back(openGroups);
    openGroups = 0;
}

void SvgContext2D::onRestore()
{
    // The groups opened since the save must end here, or their clips would go on affecting later
    // elements.
    closeGroups(openGroups);
    openGroups = 0;
    if (!savedGroups.empty()) {
        openGroups = savedGroups.back();
        savedGroups.pop_back();
    }
}

std::string SvgContext2D::toSvg() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "version=\"1.1\""
        + attr("width", num(w)) + attr("height", num(h)) + attr("viewBox", "0 0 " + num(w) + " " + num(h))
        + ">\n<defs>\n";
    if (!styleSheet.empty())
        out += "<style type=\"text/css\">" + escapeXml(styleSheet) + "</style>\n";
    out += defs + "</defs>\n" + body;
    // Counts the groups of the current state and of saves not yet restored. The closing tags go
    // into the output alone, so the body stays as it was and can be drawn on further.
    int open = openGroups;
    for (int g : savedGroups)
        open += g;
    for (int i = 0; i < open; ++i)
        out += "</g>\n";
    out += "</svg>\n";
    return out;
}

} // namespace brivo
