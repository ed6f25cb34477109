/*
 * Rewrites an SVG by streaming it from an XML reader to a writer, filtering href attributes and
 * leaving out some kinds of markup on the way. An embedded data: picture that is itself SVG goes
 * through the same pass, so the cleaning functions call each other with a growing depth. A shared
 * flag records whether anything was dropped, and an empty optional means that the href or the
 * whole picture could not be kept.
 */
#include "engine/render/SvgPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace brivo {

namespace {

// Pictures inside pictures inside pictures: deeper ones are dropped.
constexpr int SVG_NESTING_LIMIT = 4;

// Prefixes are still part of the names here, so "xlink:href" has to be cut to "href" before
// comparing.
QStringView localPart(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// Elements whose href the reader only ever resolves to an element of the same picture.
bool looksUpElements(QStringView element)
{
    static const QSet<QString> names { QStringLiteral("use"), QStringLiteral("linearGradient"),
        QStringLiteral("radialGradient"), QStringLiteral("pattern"), QStringLiteral("textPath"),
        QStringLiteral("tref"), QStringLiteral("mpath"), QStringLiteral("filter"), QStringLiteral("a") };
    return names.contains(localPart(element).toString());
}

// Declared early because cleanDataHref and cleanSvg call each other.
std::optional<QByteArray> cleanSvg(const QByteArray& svg, int depth, bool& removed);

// The reader decodes what follows the last "base64," of a data: href, whatever type it
// claims; a picture found there is cleaned in turn.
std::optional<QString> cleanDataHref(const QString& href, int depth, bool& removed)
{
    const qsizetype at = href.lastIndexOf(QLatin1String("base64,"));
    if (at < 0)
        return std::nullopt;
    QByteArray bytes = QByteArray::fromBase64(href.mid(at + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader(&buffer).format();
    // Compressed SVG is dropped, since cleanSvg reads plain XML only.
    if (format == "svgz")
        return std::nullopt;
    if (format != "svg")
        return href;
    // The outer picture has depth 0, so nested ones are kept at depths 1 to 3 and dropped at the
    // fourth level.
    if (depth + 1 >= SVG_NESTING_LIMIT)
        return std::nullopt;
    // A flag of its own tells whether this nested picture changed; if not, the original href is
    // kept as written instead of being encoded again.
    bool inner = false;
    const std::optional<QByteArray> clean = cleanSvg(bytes, depth + 1, inner);
    if (!clean)
        return std::nullopt;
    if (!inner)
        return href;
    removed = true;
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(clean->toBase64());
}

// Returns the value to write, or nothing when the caller must leave the attribute out. A "#id"
// survives only on the elements listed above.
std::optional<QString> cleanHref(QStringView element, const QString& href, int depth, bool& removed)
{
    if (href.startsWith(QLatin1String("data:")))
        return cleanDataHref(href, depth, removed);
    if (href.startsWith(u'#') && looksUpElements(element))
        return href;
    return std::nullopt;
}

// Sets removed to true but never back to false, so findings from nested pictures and earlier
// elements add up.
std::optional<QByteArray> cleanSvg(const QByteArray& svg, int depth, bool& removed)
{
    QXmlStreamReader in(svg);
    // Names are copied as written, prefixes and namespace declarations included.
    in.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView element = in.qualifiedName();
            writer.writeStartElement(element.toString());
            for (const QXmlStreamAttribute& attribute : in.attributes()) {
                const QString name = attribute.qualifiedName().toString();
                QString value = attribute.value().toString();
                if (localPart(name) == QLatin1String("href")) {
                    const std::optional<QString> kept = cleanHref(element, value, depth, removed);
                    if (!kept) {
                        removed = true;
                        // Only the attribute is skipped; the element and its content are still
                        // written.
                        continue;
                    }
                    value = *kept;
                }
                writer.writeAttribute(name, value);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (in.isCDATA())
                writer.writeCDATA(in.text().toString());
            else
                writer.writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        // These count as removed, whereas a dropped comment falls to the default case and leaves
        // the flag alone.
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            removed = true;
            break;
        default:
            // Processing instructions (a style sheet to load), the document type, entity
            // references left unresolved and comments stay out.
            break;
        }
    }
    // The loop also ends at malformed XML, so the output may be cut short here and is thrown away.
    if (in.hasError())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> svgWithoutOutsideReferences(const QByteArray& svg, bool* removed)
{
    // Collected locally because removed may be null. The caller's flag is written even when no
    // picture is returned.
    bool any = false;
    std::optional<QByteArray> clean = cleanSvg(svg, 0, any);
    if (removed)
        *removed = any;
    return clean;
}

} // namespace brivo
