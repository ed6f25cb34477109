/*
 * Turns SVG path text into a QPainterPath, one command at a time. A small cursor splits the text
 * into numbers and flags, while the parsing loop keeps the current point, the start of the subpath
 * and the last control point, and adds lines and curves as each command's values are complete.
 * Arcs are converted from end points to a centre and angles, then drawn as cubics. They start
 * where the path itself stands, so the loop's current point and the path's position have to move
 * together.
 */
#include "engine/render/SvgPath.h"

#include "engine/render/Path2D.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace brivo {
namespace {

// The path grammar's whitespace; a vertical tab is none.
bool isPathSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A cursor over text it does not own. Numbers and flags move pos past themselves only when they
// are accepted.
struct Reader {
    std::string_view s;
    size_t pos = 0;
    // One comma may follow a number or a flag; none follows a command
    // letter or starts the text.
    bool afterValue = false;

    // Clears afterValue, so calling it again before the next value cannot take a second comma: in
    // "1,,2" the second comma stays and the next number fails.
    void skipSeparators()
    {
        skipSpace();
        if (afterValue && pos < s.size() && s[pos] == ',') {
            ++pos;
            skipSpace();
        }
        afterValue = false;
    }
    void skipSpace()
    {
        while (pos < s.size() && isPathSpace(s[pos]))
            ++pos;
    }
    // Looks at one character only, so a lone "-" passes here and is refused by number().
    bool atNumber()
    {
        skipSeparators();
        if (pos >= s.size())
            return false;
        char c = s[pos];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    // Takes the longest number at the cursor, so values need no separator: "10-5" gives 10 and -5,
    // and "1.5.5" gives 1.5 and .5.
    std::optional<double> number()
    {
        skipSeparators();
        size_t start = pos;
        size_t i = pos;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        bool digits = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, digits = true;
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i, digits = true;
        }
        if (!digits)
            return std::nullopt;
        // The exponent counts only when a digit follows; otherwise the number ends before the e,
        // which is left as the next character to read.
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            size_t j = i + 1;
            if (j < s.size() && (s[j] == '-' || s[j] == '+'))
                ++j;
            if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                    ++j;
                i = j;
            }
        }
        // from_chars accepts a leading minus but no plus, so the plus is stepped over. A value out
        // of range, such as 1e999, counts as no number.
        const char* first = s.data() + start;
        if (*first == '+')
            ++first;
        double value = 0;
        auto [ptr, ec] = std::from_chars(first, s.data() + i, value);
        if (ec != std::errc() || !std::isfinite(value))
            return std::nullopt;
        pos = i;
        afterValue = true;
        return value;
    }
    // Reads exactly one character, so flags may touch what follows: "0110" in an arc is flag 0,
    // flag 1 and then the number 10.
    std::optional<bool> flag()
    {
        skipSeparators();
        if (pos < s.size() && (s[pos] == '0' || s[pos] == '1')) {
            afterValue = true;
            return s[pos++] == '1';
        }
        return std::nullopt;
    }
};

} // namespace

void appendSvgArc(QPainterPath& path, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep,
    double x, double y)
{
    QPointF p0 = path.currentPosition();
    double x0 = p0.x(), y0 = p0.y();
    if (x0 == x && y0 == y)
        return;
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(x, y);
        return;
    }
    double phi = rotationDegrees * std::numbers::pi / 180;
    double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin. The
    // centre is found there and turned back below.
    double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    double x1p = cosPhi * dx + sinPhi * dy;
    double y1p = -sinPhi * dx + cosPhi * dy;
    double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Radii too small to span the ends grow by the same factor until they just do. For ends 10
    // apart and both radii 1, lambda is 25, k is 5 and the radii become 5.
    if (lambda > 1) {
        double k = std::sqrt(lambda);
        rx *= k;
        ry *= k;
    }
    double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Rounding can push num slightly below zero when the ellipse barely reaches both ends; the
    // clamp keeps the root from becoming NaN.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two centres fit the same ends and radii, one on each side of the chord; the two flags
    // together pick the side.
    if (largeArc == sweep)
        coef = -coef;
    double cxp = coef * rx * y1p / ry;
    double cyp = -coef * ry * x1p / rx;
    double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2;
    double cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
    // Signed angle from u to v, between minus pi and pi.
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // Ends far apart overflow the squares above; such an arc is drawn as
    // its chord rather than from infinite radii.
    if (!std::isfinite(rx * ry) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1)
        || !std::isfinite(delta)) {
        path.lineTo(x, y);
        return;
    }
    // Adds or takes a full turn so that the sign follows sweep. A delta of -pi/2 with sweep set
    // becomes 3pi/2, which is drawn in three pieces.
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // Each piece spans at most about a quarter turn. The small subtraction keeps a quarter turn
    // with rounding noise from being split in two.
    int segments = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / segments;
    // Length of the control handles on the unit circle; about 0.5523 for a quarter turn.
    double t = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        double a1 = theta1 + step * i;
        double a2 = a1 + step;
        double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
        auto map = [&](double ex, double ey) {
            double px = rx * ex, py = ry * ey;
            return QPointF(cosPhi * px - sinPhi * py + cx, sinPhi * px + cosPhi * py + cy);
        };
        QPointF q1 = map(c1 - t * s1, s1 + t * c1);
        QPointF q2 = map(c2 + t * s2, s2 - t * c2);
        // The last piece ends on the given point itself, so rounding does not shift where the next
        // command starts.
        QPointF q3 = i == segments - 1 ? QPointF(x, y) : map(c2, s2);
        path.cubicTo(q1, q2, q3);
    }
}

QPainterPath parseSvgPath(std::string_view data, std::vector<int>* closed)
{
    QPainterPath path;
    SubpathCounter subpaths;
    Reader r { data };
    char command = 0;
    double cx = 0, cy = 0; // current point
    double sx = 0, sy = 0; // subpath start
    double lcx = 0, lcy = 0; // last control point for S and T
    char previous = 0;
    bool started = false;
    while (true) {
        r.skipSeparators();
        if (r.pos >= data.size())
            break;
        char c = data[r.pos];
        // A letter starts a new command; a number instead repeats the last one. Z takes no values
        // and cannot repeat, so a number after it ends the parse.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            command = c;
            ++r.pos;
        } else if (!command || command == 'Z' || command == 'z' || !r.atNumber()) {
            break;
        }
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        bool relative = command != upper;
        if (!started && upper != 'M')
            break;
        // Relative values are offset by the point before the command, for control points as well
        // as ends. A leading m starts from 0,0 and so acts as absolute.
        double ox = relative ? cx : 0, oy = relative ? cy : 0;
        // Reads all n values before a case draws anything, so a command cut off halfway adds
        // nothing to the path.
        auto need = [&](int n, double* out) {
            for (int i = 0; i < n; ++i) {
                auto v = r.number();
                if (!v)
                    return false;
                out[i] = *v;
            }
            return true;
        };
        double v[7];
        bool ok = true;
        switch (upper) {
        case 'M':
            if ((ok = need(2, v))) {
                cx = v[0] + ox, cy = v[1] + oy;
                path.moveTo(cx, cy);
                sx = cx, sy = cy;
                started = true;
                command = relative ? 'l' : 'L'; // implicit repeats are lines
            }
            break;
        case 'L':
            if ((ok = need(2, v))) {
                cx = v[0] + ox, cy = v[1] + oy;
                path.lineTo(cx, cy);
            }
            break;
        case 'H':
            if ((ok = need(1, v))) {
                cx = v[0] + ox;
                path.lineTo(cx, cy);
            }
            break;
        case 'V':
            if ((ok = need(1, v))) {
                cy = v[0] + oy;
                path.lineTo(cx, cy);
            }
            break;
        case 'C':
            if ((ok = need(6, v))) {
                path.cubicTo(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy, v[4] + ox, v[5] + oy);
                lcx = v[2] + ox, lcy = v[3] + oy;
                cx = v[4] + ox, cy = v[5] + oy;
            }
            break;
        case 'S':
            if ((ok = need(4, v))) {
                // The first control point mirrors the last one through the current point: control
                // 8,4 and current 10,0 give 12,-4. After any command but C or S it is the current
                // point.
                double c1x = cx, c1y = cy;
                if (previous == 'C' || previous == 'S')
                    c1x = 2 * cx - lcx, c1y = 2 * cy - lcy;
                path.cubicTo(c1x, c1y, v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
                lcx = v[0] + ox, lcy = v[1] + oy;
                cx = v[2] + ox, cy = v[3] + oy;
            }
            break;
        case 'Q':
            if ((ok = need(4, v))) {
                path.quadTo(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
                lcx = v[0] + ox, lcy = v[1] + oy;
                cx = v[2] + ox, cy = v[3] + oy;
            }
            break;
        case 'T':
            if ((ok = need(2, v))) {
                double qx = cx, qy = cy;
                if (previous == 'Q' || previous == 'T')
                    qx = 2 * cx - lcx, qy = 2 * cy - lcy;
                path.quadTo(qx, qy, v[0] + ox, v[1] + oy);
                // Keeps the mirrored point, not one read from the text, so a run of T commands
                // goes on mirroring from it.
                lcx = qx, lcy = qy;
                cx = v[0] + ox, cy = v[1] + oy;
            }
            break;
        case 'A': {
            // Separate declarations fix the reading order, which function arguments would not. One
            // missing value leaves ey empty and the arc undrawn.
            auto rx = r.number(), ry = r.number(), rot = r.number();
            auto large = r.flag(), sweep = r.flag();
            auto ex = rx && ry && rot && large && sweep ? r.number() : std::nullopt;
            auto ey = ex ? r.number() : std::nullopt;
            if ((ok = ey.has_value())) {
                appendSvgArc(path, *rx, *ry, *rot, *large, *sweep, *ex + ox, *ey + oy);
                cx = *ex + ox, cy = *ey + oy;
            }
            break;
        }
        case 'Z':
            // A subpath that is only a move is not recorded, so a second Z in a row adds no
            // number.
            if (closed && !path.elementAt(path.elementCount() - 1).isMoveTo())
                closed->push_back(subpaths.current(path));
            path.closeSubpath();
            cx = sx, cy = sy;
            // Drawing may go on after Z without an M; it then starts a new subpath at the old
            // one's start.
            path.moveTo(cx, cy);
            break;
        default:
            ok = false;
        }
        if (!ok)
            break;
        // Stored in upper case so that S and T treat relative and absolute curves alike.
        previous = upper;
    }
    return path;
}

} // namespace brivo
