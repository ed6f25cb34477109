/*
 * Turns an icon name into SVG text, an icon or a pixmap. svg() does the lookup: a line-end prefix
 * picks the line-end table, and other names try the own drawings and then the icon set. icon() and
 * pixmap() go through it and give a null result when its text is empty, while the logo functions
 * bypass it with their ready document.
 */
#include "app/ui/icons/Icons.h"

#include "app/ui/icons/IconDrawings.h"
#include "app/ui/icons/IconSetTable.h"
#include "app/ui/icons/SvgIconEngine.h"

#include <string>
#include <unordered_map>

namespace brivo::ui::icons {

namespace {

constexpr std::string_view kLineEndPrefix = "line-end:";

const std::unordered_map<std::string_view, std::string_view>& setIcons()
{
    // Built on the first lookup and then kept; the views point into the generated table, and
    // emplace keeps the first of two equal names.
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> t;
        for (std::size_t i = 0; i < iconSetCount; ++i)
            t.emplace(iconSetEntries[i].name, iconSetEntries[i].svg);
        return t;
    }();
    return table;
}

const Drawing* find(std::span<const Drawing> drawings, std::string_view name)
{
    for (const auto& d : drawings)
        if (d.name == name)
            return &d;
    return nullptr;
}

QByteArray wrap(std::string_view body, double strokeWidth)
{
    QByteArray out
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width=")";
    out += QByteArray::number(strokeWidth);
    out += R"(">)";
    out += QByteArray(body.data(), static_cast<qsizetype>(body.size()));
    out += "</svg>";
    return out;
}

} // namespace

bool has(std::string_view name)
{
    if (name.starts_with(kLineEndPrefix))
        return find(lineEndIcons(), name.substr(kLineEndPrefix.size())) != nullptr;
    return find(ownIcons(), name) || setIcons().contains(name);
}

QByteArray svg(std::string_view name, double strokeWidth)
{
    if (name.starts_with(kLineEndPrefix)) {
        const Drawing* d = find(lineEndIcons(), name.substr(kLineEndPrefix.size()));
        // Keeps d non-null for an unknown type, so svg() returns a plain line where has() says
        // false for the same name.
        if (!d)
            d = find(lineEndIcons(), "flat");
        return wrap(d->body, strokeWidth);
    }
    if (const Drawing* d = find(ownIcons(), name))
        return wrap(d->body, strokeWidth);
    auto it = setIcons().find(name);
    if (it == setIcons().end())
        return {};
    QByteArray text(it->second.data(), static_cast<qsizetype>(it->second.size()));
    // Set icons do not pass through wrap(), so the width is swapped in their text, and only an
    // exact stroke-width="2" is found. With 1.5 it becomes stroke-width="1.5"; at 2 the swap would
    // change nothing.
    if (strokeWidth != 2)
        text.replace(R"(stroke-width="2")", "stroke-width=\"" + QByteArray::number(strokeWidth) + "\"");
    return text;
}

QIcon icon(std::string_view name, const IconOptions& options)
{
    QByteArray text = svg(name, options.strokeWidth);
    if (text.isEmpty())
        return QIcon();
    // The QIcon takes ownership of the engine.
    return QIcon(new SvgIconEngine(std::move(text), options));
}

QIcon lineEndIcon(std::string_view type, const IconOptions& options)
{
    return icon(std::string(kLineEndPrefix) + std::string(type), options);
}

QPixmap pixmap(std::string_view name, int size, const IconOptions& options, qreal devicePixelRatio)
{
    QByteArray text = svg(name, options.strokeWidth);
    if (text.isEmpty())
        return QPixmap();
    // Made only for colorFor(), which supplies the text colour when the options hold none.
    SvgIconEngine engine(text, options);
    return renderSvg(text, size, engine.colorFor(QIcon::Normal), options.rotation, devicePixelRatio);
}

QIcon logo()
{
    const auto text = logoSvg();
    return QIcon(new SvgIconEngine(QByteArray(text.data(), static_cast<qsizetype>(text.size())), {}, true));
}

QPixmap logoPixmap(int size, qreal devicePixelRatio)
{
    const auto text = logoSvg();
    return renderSvg(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), size, QColor(), 0, devicePixelRatio);
}

QStringList setIconNames()
{
    QStringList names;
    for (std::size_t i = 0; i < iconSetCount; ++i)
        names << QString::fromLatin1(iconSetEntries[i].name);
    return names;
}

QString setLicense()
{
    return QString::fromUtf8(iconSetLicense);
}

} // namespace brivo::ui::icons
