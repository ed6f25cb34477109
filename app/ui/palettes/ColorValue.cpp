/*
 * Reads colour text for two purposes: resolveColorValue turns a stored value into a QColor for
 * drawing and falls back when it can't, while parseTypedColor is strict and turns user input into
 * hex text or nothing. Typed rgb() goes through readRgbFunction, which uses splitArguments and the
 * number helpers; hex and keywords go to parseCssColor after a check of their form. Accepted input
 * leaves through hexColorText, so a colour gets one spelling however it was typed.
 */
#include "app/ui/palettes/ColorValue.h"

#include "engine/render/CssColor.h"
#include "engine/render/ThemeColorVariables.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace brivo::ui {
namespace {

// Rounds halves up and clamps before the cast, since converting a double outside the range of int
// is undefined. 300 gives 255 and -5 gives 0.
int roundedByte(double value)
{
    return static_cast<int>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

std::optional<double> readNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The arguments of rgb()/rgba(): three channels separated by commas or blanks, then an
// optional alpha after a comma, a blank or "/".
std::optional<QStringList> splitArguments(const QString& body)
{
    QStringList tokens;
    QString current;
    QChar separator; // the ',' or '/' met since the last token
    bool betweenTokens = false;
    for (const QChar ch : body) {
        const bool blank = ch.isSpace();
        if (!blank && ch != u',' && ch != u'/') {
            // A new token begins, so the separator before it can now be judged. "1 2 / 3" fails
            // here because two tokens, not three, precede the slash.
            if (betweenTokens) {
                if (separator == u'/' && tokens.size() != 3)
                    return std::nullopt;
                separator = QChar();
                betweenTokens = false;
            }
            current += ch;
            continue;
        }
        if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
            betweenTokens = true;
        }
        if (blank)
            continue;
        if (!betweenTokens || !separator.isNull())
            return std::nullopt; // a leading or doubled ',' or '/'
        separator = ch;
    }
    if (!current.isEmpty())
        tokens.append(current);
    else if (!separator.isNull())
        return std::nullopt; // a trailing ',' or '/'
    if (tokens.size() != 3 && tokens.size() != 4)
        return std::nullopt;
    return tokens;
}

std::optional<QColor> readRgbFunction(const QString& text)
{
    qsizetype open = 0;
    if (text.startsWith(QLatin1String("rgba(")))
        open = 5;
    else if (text.startsWith(QLatin1String("rgb(")))
        open = 4;
    else
        return std::nullopt;
    if (!text.endsWith(u')'))
        return std::nullopt;
    const auto args = splitArguments(text.mid(open, text.size() - open - 1));
    if (!args)
        return std::nullopt;
    // The first channel decides the unit for all three: "rgb(10%, 20, 30)" is refused.
    const bool percentages = (*args)[0].endsWith(u'%');
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        QString channel = (*args)[i];
        if (channel.endsWith(u'%') != percentages)
            return std::nullopt;
        if (percentages) {
            channel.chop(1);
            const auto value = readNumber(channel);
            if (!value)
                return std::nullopt;
            channels[i] = roundedByte(*value * 255 / 100); // 50% is 127.5, so 128
        } else {
            static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
            if (!integer.match(channel).hasMatch())
                return std::nullopt;
            channels[i] = roundedByte(channel.toDouble());
        }
    }
    double alpha = 1;
    if (args->size() == 4) {
        QString text4 = (*args)[3];
        const bool percent = text4.endsWith(u'%');
        if (percent)
            text4.chop(1);
        const auto value = readNumber(text4);
        if (!value)
            return std::nullopt;
        // Alpha out of range is clamped, not refused: 150% becomes 1. An alpha of 0.5 then gives
        // 127.5, which rounds to 128, or "80" in hex.
        alpha = std::clamp(percent ? *value / 100 : *value, 0.0, 1.0);
    }
    return QColor(channels[0], channels[1], channels[2], roundedByte(alpha * 255));
}

} // namespace

bool isColorToken(const QString& value)
{
    return value.startsWith(u'$');
}

QColor resolveColorValue(const QString& value, bool darkMode)
{
    if (isColorToken(value)) {
        const auto& table = darkMode ? ThemeColorVariables::dark() : ThemeColorVariables::light();
        // The table keys have no "$". A missing, empty or unparseable entry ends in the same grey.
        const auto it = table.find(value.mid(1).toStdString());
        if (it == table.end() || it->second.empty())
            return QColor(0x7f, 0x7f, 0x7f);
        return parseCssColor(it->second).value_or(QColor(0x7f, 0x7f, 0x7f));
    }
    return parseCssColor(value.toStdString()).value_or(QColor(0, 0, 0, 0));
}

QString hexColorText(const QColor& color)
{
    // Converting first gives RGB channels for a colour held in another form, such as HSV.
    const QColor rgb = color.toRgb();
    QString text = QString::asprintf("#%02x%02x%02x", rgb.red(), rgb.green(), rgb.blue());
    if (rgb.alpha() < 255)
        text += QString::asprintf("%02x", rgb.alpha());
    return text;
}

std::optional<QString> parseTypedColor(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.startsWith(u'#')) {
        // Any other count is refused before parsing; the parser still has to judge the digits
        // themselves.
        const qsizetype digits = text.size() - 1;
        if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
            return std::nullopt;
        if (const auto color = parseCssColor(text.toStdString()))
            return hexColorText(*color);
        return std::nullopt;
    }
    if (text.startsWith(QLatin1String("rgb"))) {
        // Text that starts with "rgb" is settled here and is not tried as a keyword.
        if (const auto color = readRgbFunction(text))
            return hexColorText(*color);
        return std::nullopt;
    }
    // Keywords count only as written in lower case.
    if (text.isEmpty()
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
        return std::nullopt;
    // The letters-only test above keeps out tokens and functions such as hsl(), whatever
    // parseCssColor itself accepts.
    if (const auto color = parseCssColor(text.toStdString()))
        return hexColorText(*color);
    return std::nullopt;
}

} // namespace brivo::ui
