#pragma once

#include "engine/model/Atom.h"
#include "engine/model/core.h"
#include "engine/render/CanvasStyle.h"
#include "engine/render/DecodedPictures.h"
#include "engine/render/Path2D.h"
#include "engine/render/PathItem.h"
#include "engine/render/RoughDraw.h"

#include <QImage>
#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace brivo {

// Recorded steps. Colours are final colour texts (never tokens), dash
// patterns already scaled by the width, angles in radians. Colours, fonts and
// fill styles take few distinct values: Atoms keep each once for all the
// recordings of a document instead of a text (and often a heap block) per step.
namespace op {

// A dash list kept once for the whole program, as an Atom keeps a text:
// strokes take few distinct patterns, and most none.
class DashList {
public:
    DashList();
    DashList(const std::vector<double>& dashes);
    operator const std::vector<double>&() const { return *dashes_; }
    const std::vector<double>& values() const { return *dashes_; }
    friend bool operator==(const DashList& a, const DashList& b) { return a.dashes_ == b.dashes_; }
    friend bool operator==(const DashList& a, const std::vector<double>& b) { return *a.dashes_ == b; }

private:
    const std::vector<double>* dashes_;
};

struct Stroke {
    Atom strokeColor;
    double strokeWidth = 1;
    DashList strokeLineDash;
};

struct Line {
    double alpha;
    Stroke stroke;
    double x1, y1, x2, y2;
};
struct StrokeRect {
    double alpha;
    Stroke stroke;
    double x, y, w, h;
};
struct FillRect {
    double alpha;
    Atom fillColor, fillStyle;
    double x, y, w, h;
};
struct StrokeRoundRect {
    double alpha;
    Stroke stroke;
    double x, y, w, h;
    std::array<double, 4> radius;
};
struct FillRoundRect {
    double alpha;
    Atom fillColor, fillStyle;
    double x, y, w, h;
    std::array<double, 4> radius;
};
struct StrokeEllipse {
    double alpha;
    Stroke stroke;
    double x, y, w, h;
};
struct FillEllipse {
    double alpha;
    Atom fillColor, fillStyle;
    double x, y, w, h;
};
struct Polyline {
    double alpha;
    Stroke stroke;
    Path path;
};
struct StrokeCurve {
    double alpha;
    Stroke stroke;
    Path path;
};
struct FillCurve {
    double alpha;
    Atom fillColor, fillStyle;
    Path path;
};
struct StrokePolygon {
    double alpha;
    Stroke stroke;
    Path path;
};
struct FillPolygon {
    double alpha;
    Atom fillColor, fillStyle;
    Path path;
};
struct StrokeArc {
    double alpha;
    Stroke stroke;
    double x, y, r, startAngle, endAngle;
};
struct FillArc {
    double alpha;
    Atom fillColor, fillStyle;
    double x, y, r, startAngle, endAngle;
};
// Path ops keep their items and the path object made from them.
struct StrokePath {
    double alpha;
    Stroke stroke;
    PathItems path;
    std::shared_ptr<const Path2D> path2d;
};
struct FillPath {
    double alpha;
    Atom fillColor, fillStyle;
    PathItems path;
    std::shared_ptr<const Path2D> path2d;
};
// The outline's path text is path2d->pathData.
struct StrokeFreehand {
    double alpha;
    Atom strokeColor;
    std::shared_ptr<const Path2D> path2d;
};
struct FillText {
    double alpha;
    Atom fontColor, font;
    double x, y;
    std::string text;
    // Its advance and font extent as recorded, in pixels of font; a negative width when unknown.
    double width = -1, ascent = 0, descent = 0;
};
struct DrawImage {
    double alpha;
    std::shared_ptr<const CanvasImage> image;
    double x, y, w, h;
    std::array<double, 4> radius;
};
struct Rough {
    double alpha;
    std::shared_ptr<const FlatRoughFigure> figure;
};

} // namespace op

using DrawOp = std::variant<op::Line, op::StrokeRect, op::FillRect, op::StrokeRoundRect, op::FillRoundRect,
    op::StrokeEllipse, op::FillEllipse, op::Polyline, op::StrokeCurve, op::FillCurve, op::StrokePolygon,
    op::FillPolygon, op::StrokeArc, op::FillArc, op::StrokePath, op::FillPath, op::StrokeFreehand,
    op::FillText, op::DrawImage, op::Rough>;

// The op's type name: "line", "strokeRect", ..., "rough".
const char* drawOpType(const DrawOp& op);
double drawOpAlpha(const DrawOp& op);

} // namespace brivo
