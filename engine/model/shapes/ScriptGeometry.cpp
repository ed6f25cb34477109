/*
 * Offers the engine's geometry functions to scripts as one namespace. For each function the
 * parameter types are taken from its signature at compile time; a call then converts the script's
 * arguments by position, runs the function and converts the result back. Adding a function takes
 * one def line, provided fromArg and toHost know its types. Functions with default arguments go
 * through a lambda with optional parameters, because a function pointer does not carry defaults.
 * Requested point counts and the points of subdivided curves are charged to the script's budget.
 */
#include "engine/model/shapes/ScriptGeometry.h"

#include "engine/model/Geometry.h"
#include "engine/model/shapes/ScriptArgs.h"
#include "engine/script/ScriptContext.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace brivo {

namespace {

using script::HostValue;
using scriptArgs::Args;

// Point counts a script may ask the generators for; each point is charged
// to the script's step budget before it is made.
constexpr double kMaxCount = 1'000'000;

// Tells optional parameters and results apart from plain ones, and gives the type held inside so
// that the conversion can recurse on it.
template <class T> struct IsOptional : std::false_type { };
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

// Picks the reader by T at compile time. A parameter type not listed here stops the build at the
// static_assert.
template <class T> T fromArg(std::string_view name, Args args, std::size_t i)
{
    if constexpr (IsOptional<T>::value) {
        // Only a missing or nil argument gives an empty optional; a present one of the wrong type
        // fails as a required one would.
        if (scriptArgs::absent(args, i))
            return std::nullopt;
        return fromArg<typename IsOptional<T>::Value>(name, args, i);
    } else if constexpr (std::is_same_v<T, double>) {
        return scriptArgs::number(name, args, i);
    } else if constexpr (std::is_same_v<T, int>) {
        const double n = scriptArgs::number(name, args, i);
        // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
        // It must come before the casts, which are undefined for values that do not fit.
        if (!(n >= 0 && n <= kMaxCount))
            scriptArgs::fail(name, i, "a count from 0 to 1000000");
        // Charged while the arguments are being read, hence before the function makes a point. A
        // count of 12.7 is charged and passed on as 12.
        script::ScriptBudget::charge(static_cast<std::uint64_t>(n));
        return static_cast<int>(n);
    } else if constexpr (std::is_same_v<T, bool>) {
        // A plain bool parameter may be left out and is then false, so a function whose default is
        // true has to take an OptBool.
        return scriptArgs::boolean(name, args, i, false);
    } else if constexpr (std::is_same_v<T, Point>) {
        return scriptArgs::point(name, args, i);
    } else if constexpr (std::is_same_v<T, Rect>) {
        return scriptArgs::rect(name, args, i);
    } else {
        static_assert(std::is_same_v<T, Path>);
        return scriptArgs::path(name, args, i);
    }
}

template <class T> HostValue toHost(const T& value)
{
    if constexpr (IsOptional<T>::value) {
        return value ? toHost(*value) : HostValue(nullptr);
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, bool>) {
        return HostValue(value);
    } else if constexpr (std::is_same_v<T, int>) {
        return HostValue(double(value));
    } else if constexpr (std::is_same_v<T, Point>) {
        return HostValue::fromPoint(value);
    } else if constexpr (std::is_same_v<T, Rect>) {
        return HostValue::fromRect(value);
    } else if constexpr (std::is_same_v<T, std::array<double, 3>>) {
        return HostValue(HostValue::Array { value[0], value[1], value[2] });
    } else {
        static_assert(std::is_same_v<T, Path>);
        return HostValue::fromPath(value);
    }
}

// Finds the result and parameter types of a callable. A lambda goes through its operator(), which
// must be const and not a template; a function pointer matches the last form. Decaying turns a
// const Path& into a Path, so the parameter tuple owns its values.
template <class F> struct Signature : Signature<decltype(&F::operator())> { };
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
};
template <class R, class... A> struct Signature<R (*)(A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
};

// Reads one argument for each parameter, and those beyond the last parameter are ignored.
template <class F, std::size_t... I>
HostValue invoke(const std::string& name, const F& f, Args args, std::index_sequence<I...>)
{
    using Params = typename Signature<F>::Params;
    // Braced initialisation reads the arguments in order, so the first bad one is reported.
    Params params { fromArg<std::tuple_element_t<I, Params>>(name, args, I)... };
    return toHost(std::apply(f, std::move(params)));
}

template <class F> HostValue::Callable wrap(std::string name, F f)
{
    constexpr std::size_t n = std::tuple_size_v<typename Signature<F>::Params>;
    // The prefix goes into the error messages, as in "geometry.rotate: argument 2 must be a
    // number". The name and function are held by value because the callable outlives this call.
    return [name = "geometry." + name, f](
               Args args) { return invoke(name, f, args, std::make_index_sequence<n> {}); };
}

// The same points as geometry::pointsOnBezier, one cubic at a time: a cubic
// may subdivide into 65,536 points, so each is charged before the next.
Path boundedPointsOnBezier(const Path& controlPoints, double tolerance, double distance)
{
    Path out;
    if (controlPoints.empty())
        return out;
    out.push_back(controlPoints[0]);
    // Neighbouring cubics share a point, hence the step of 3: seven points give the cubics 0 to 3
    // and 3 to 6. An eighth point would start no full cubic and is left out.
    for (std::size_t i = 0; i + 3 < controlPoints.size(); i += 3) {
        Path part = geometry::pointsOnBezier(
            { controlPoints[i], controlPoints[i + 1], controlPoints[i + 2], controlPoints[i + 3] },
            tolerance);
        script::ScriptBudget::charge(part.size());
        // Skips the first point of each part, which the result already holds as the start or as
        // the end of the cubic before.
        out.insert(out.end(), part.begin() + 1, part.end());
    }
    // Simplifies the joined points, not each part; a distance of 0 or less leaves them as they
    // are.
    if (distance > 0)
        return geometry::simplifyPoints(out, distance);
    return out;
}

using OptBool = std::optional<bool>;
using OptNum = std::optional<double>;
using OptInt = std::optional<int>;

script::HostNamespace makeGeometry()
{
    namespace g = geometry;
    script::HostNamespace ns;
    auto def = [&ns](const char* name, auto f) { ns.define(name, wrap(name, f)); };
    // Plain function pointers where no argument has a default.
    def("copy", &g::copy);
    def("assign", [](Point, Point q) { return q; }); // values cross by copy: the result is q
    def("equals", &g::equals);
    def("quantize", &g::quantize);
    def("mid", &g::mid);
    def("move", &g::move);
    def("movePoints", &g::movePoints);
    def("isHorz", &g::isHorz);
    def("isVert", &g::isVert);
    def("distance", &g::distance);
    // Without a center the point turns about the origin.
    def("rotate", [](Point p, double degrees, std::optional<Point> center) {
        return g::rotate(p, degrees, center.value_or(Point { 0, 0 }));
    });
    def("angle", &g::angle);
    def("normalizeAngle", &g::normalizeAngle);
    def("toRadian", &g::toRadian);
    def("toDegree", &g::toDegree);
    def("getPointAtDistance", &g::getPointAtDistance);
    def("getPointOnLine", &g::getPointOnLine);
    def("getPositionOnLine", &g::getPositionOnLine);
    def("inRect", &g::inRect);
    def("inSquare", &g::inSquare);
    def("inCircle", &g::inCircle);
    def("inPolygon", &g::inPolygon);
    def("distanceToLine", &g::distanceToLine);
    def("distanceToPath", &g::distanceToPath);
    def("findNearestOnLine", &g::findNearestOnLine);
    def("getNearSegment", &g::getNearSegment);
    def("findNearestOnPath", &g::findNearestOnPath);
    def("intersect", [](Rect s1, Rect s2, OptBool b1, OptBool a1, OptBool b2, OptBool a2) {
        return g::intersect(
            s1, s2, b1.value_or(false), a1.value_or(false), b2.value_or(false), a2.value_or(false));
    });
    def("lineOverlapRect", &g::lineOverlapRect);
    def("pathCopy", &g::pathCopy);
    def("pathLength", &g::pathLength);
    def("equalsPath",
        [](Path a, Path b, OptNum tolerance) { return g::equalsPath(a, b, tolerance.value_or(0)); });
    def("boundingRect", &g::boundingRect);
    def("boundingPath", &g::boundingPath);
    // The flags left out count as true here, whereas those of intersect count as false.
    def("pathIntersect", [](Path path, Rect line, OptBool before, OptBool after, OptBool fromStart) {
        return g::pathIntersect(
            path, line, before.value_or(true), after.value_or(true), fromStart.value_or(true));
    });
    def("projectPoints", &g::projectPoints);
    def("generatePath", [](Point p, Point q, OptBool rectilinear) {
        return g::generatePath(p, q, rectilinear.value_or(false));
    });
    def("isRectilinear", &g::isRectilinear);
    def("isClosed", &g::isClosed);
    def("getPointOnPath", &g::getPointOnPath);
    def("getPositionOnPath", [](Path path, Point p, OptNum tolerance) {
        return g::getPositionOnPath(path, p, tolerance.value_or(1));
    });
    def("reduceObliquePath", &g::reduceObliquePath);
    def("reduceRectilinearPath", &g::reduceRectilinearPath);
    def("centroidPolygon", &g::centroidPolygon);
    def("square", &g::square);
    def("width", &g::width);
    def("height", &g::height);
    def("copyRect", &g::copyRect);
    def("equalRect", &g::equalRect);
    def("normalizeRect", &g::normalizeRect);
    def("center", &g::center);
    def("expandRect", &g::expandRect);
    def("unionRect", &g::unionRect);
    def("scaleRect", &g::scaleRect);
    def("overlapRect", &g::overlapRect);
    def("includeRect", &g::includeRect);
    def("rectToPolygon",
        [](Rect rect, OptBool closed) { return g::rectToPolygon(rect, closed.value_or(true)); });
    def("fitScaleTo", [](Point size, Point box, OptNum maxScale) {
        return g::fitScaleTo(size, box, maxScale.value_or(1));
    });
    def("curveToBezier",
        [](Path points, OptNum tightness) { return g::curveToBezier(points, tightness.value_or(0)); });
    def("pointsOnBezier", [](Path points, OptNum tolerance, OptNum distance) {
        return boundedPointsOnBezier(points, tolerance.value_or(0.15), distance.value_or(0));
    });
    // Goes through the bounded version too, so that a long curve is charged as it is subdivided.
    // It uses the default tolerance of pointsOnBezier and no simplification.
    def("curvePathPoints", [](Path path) { return boundedPointsOnBezier(g::curveToBezier(path), 0.15, 0); });
    def("pointsOnEllipse", [](Point c, double rx, double ry, OptInt n) {
        return g::pointsOnEllipse(c, rx, ry, n.value_or(10));
    });
    def("pointsOnArc", [](Point c, double rx, double ry, double start, double sweep, OptInt n) {
        // A count given by the script was charged when it was read, so only the default of 100 is
        // charged here. Both numbers must change together.
        if (!n)
            script::ScriptBudget::charge(100);
        return g::pointsOnArc(c, rx, ry, start, sweep, n.value_or(100));
    });
    def("simplifyPoints", &g::simplifyPoints);
    return ns;
}

} // namespace

script::HostNamespace& scriptGeometry()
{
    // Built on first use and then shared: callers get a reference to the one namespace, so a
    // change made through it is seen by the others.
    static script::HostNamespace ns = makeGeometry();
    return ns;
}

} // namespace brivo
