/*
 * Turns the points of a pen stroke into the polygon that bounds its ink. Non-finite points are
 * dropped, the rest are pulled behind the pen and thinned out by distance, then each gets a radius
 * from speed and tapers, is offset to both sides, and the sides are joined by caps. Each stage
 * reads what the one before left, so distances and radii must be worked out after the thinning. A
 * stroke that shrinks to one point becomes a round dot instead.
 */
#include "engine/render/FreehandStroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivo {
namespace {

constexpr int kCapSteps = 8;
constexpr double kPressureRate = 0.275;

// Levels off towards 1, so a taper meets the full width without a kink; halfway along it already
// gives 0.75.
double easeOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * (2 - t);
}

Path dot(const Point& c, double r)
{
    Path out;
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        double a = 2 * std::numbers::pi * i / steps;
        out.push_back({ c[0] + r * std::cos(a), c[1] + r * std::sin(a) });
    }
    return out;
}

} // namespace

Path getStrokeOutline(const Path& input, const FreehandOptions& o)
{
    Path raw;
    for (const Point& p : input)
        if (std::isfinite(p[0]) && std::isfinite(p[1]))
            raw.push_back(p);
    if (raw.empty() || !(o.size > 0) || !std::isfinite(o.size))
        return {};
    double size = o.size;

    // Streamline: each point moves only part of the way to the pen.
    double t = 0.15 + (1 - std::clamp(o.streamline, 0.0, 1.0)) * 0.85;
    // At streamline 0.5, t is 0.575: from 0 towards a pen at 10 the point lands at 5.75, and the
    // next step starts there.
    Path pts { raw[0] };
    for (size_t i = 1; i < raw.size(); ++i) {
        const Point& prev = pts.back();
        pts.push_back({ prev[0] + (raw[i][0] - prev[0]) * t, prev[1] + (raw[i][1] - prev[1]) * t });
    }
    // Lagging points stop short of the pen, so its real end is added; a repeat of the last point
    // is dropped below.
    pts.push_back(raw.back());

    // Smoothing: drop points too close to the last kept one (the end stays).
    double minDistance = std::max(1e-9, size * std::clamp(o.smoothing, 0.0, 1.0) * 0.25);
    Path kept { pts[0] };
    for (size_t i = 1; i < pts.size(); ++i) {
        bool last = i + 1 == pts.size();
        double d = std::hypot(pts[i][0] - kept.back()[0], pts[i][1] - kept.back()[1]);
        if (d >= minDistance || (last && d > 1e-9))
            kept.push_back(pts[i]);
    }
    if (kept.size() < 2)
        return dot(kept[0], size / 2);
    pts = kept;

    size_t n = pts.size();
    std::vector<double> along(n, 0);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + std::hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]);
    double total = along.back();

    // Simulated pressure: fast segments press lightly.
    std::vector<double> radius(n);
    // Gives the first point half the size as radius before tapering. For size 8 and thinning 0.5,
    // a second point 8 or more away lowers the pressure to 0.3625 and the radius to 3.45.
    double pressure = 0.5;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            double speed = std::min(1.0, (along[i] - along[i - 1]) / size);
            pressure += ((1 - speed) - pressure) * kPressureRate;
        }
        double r = size * (0.5 - o.thinning * (0.5 - pressure));
        if (o.taperStart && *o.taperStart > 0 && along[i] < *o.taperStart)
            r *= easeOut(along[i] / *o.taperStart);
        if (o.taperEnd && *o.taperEnd > 0 && total - along[i] < *o.taperEnd)
            r *= easeOut((total - along[i]) / *o.taperEnd);
        // A thinning above 1 could make r negative, which would swap the two sides.
        radius[i] = std::max(0.0, r);
    }

    // Direction between both neighbours, or along the single segment at an end; (1, 0) when the
    // neighbours coincide, to avoid dividing by zero.
    auto tangent = [&](size_t i) -> Point {
        const Point& a = pts[i == 0 ? 0 : i - 1];
        const Point& b = pts[i + 1 == n ? n - 1 : i + 1];
        double dx = b[0] - a[0], dy = b[1] - a[1];
        double l = std::hypot(dx, dy);
        return l > 0 ? Point { dx / l, dy / l } : Point { 1, 0 };
    };

    Path left, right;
    for (size_t i = 0; i < n; ++i) {
        Point d = tangent(i);
        Point normal { -d[1], d[0] };
        left.push_back({ pts[i][0] + normal[0] * radius[i], pts[i][1] + normal[1] * radius[i] });
        right.push_back({ pts[i][0] - normal[0] * radius[i], pts[i][1] - normal[1] * radius[i] });
    }

    Path outline = left;
    // End cap: from the left side round the front to the right side.
    {
        Point d = tangent(n - 1);
        Point normal { -d[1], d[0] };
        double r = radius[n - 1];
        // k = 0 and k = kCapSteps would repeat the side points; k = 4 is the tip, r ahead of the
        // last point. A zero radius needs no cap.
        for (int k = 1; k < kCapSteps && r > 0; ++k) {
            double a = std::numbers::pi * k / kCapSteps;
            outline.push_back({ pts[n - 1][0] + r * (normal[0] * std::cos(a) + d[0] * std::sin(a)),
                pts[n - 1][1] + r * (normal[1] * std::cos(a) + d[1] * std::sin(a)) });
        }
    }
    outline.insert(outline.end(), right.rbegin(), right.rend());
    // Start cap: from the right side round the back to the left side.
    {
        Point d = tangent(0);
        Point normal { -d[1], d[0] };
        double r = radius[0];
        for (int k = 1; k < kCapSteps && r > 0; ++k) {
            double a = std::numbers::pi * k / kCapSteps;
            outline.push_back({ pts[0][0] - r * (normal[0] * std::cos(a) + d[0] * std::sin(a)),
                pts[0][1] - r * (normal[1] * std::cos(a) + d[1] * std::sin(a)) });
        }
    }
    return outline;
}

} // namespace brivo
