#pragma once

#include "engine/render/Context2D.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace brivo {

// The vector backend: every painted path, text and image becomes one SVG
// element, clips become clip paths on nested groups. Paths are written in
// user space with the transform in force as a matrix, so line widths and
// dashes scale exactly as on a raster canvas; a path object's own pathData
// is written unchanged. All text and attribute values are escaped with
// numeric entities, so document content can never become markup.
class SvgContext2D : public Context2D {
public:
    SvgContext2D(double width, double height);

    double width() const { return w; }
    double height() const { return h; }
    // Style-sheet text (font-face rules) for a style element in the first
    // defs; empty text writes no style element.
    void setStyleSheet(std::string css) { styleSheet = std::move(css); }
    // The whole document as text.
    std::string toSvg() const;

protected:
    void paintFill(const QPainterPath& userPath, const Path2D* source) override;
    void paintStroke(const QPainterPath& userPath, const Path2D* source) override;
    void paintClip(const QPainterPath& userPath) override;
    void paintText(const std::string& text, double x, double y) override;
    void paintImage(const QImage& image, double x, double y, double w, double h) override;
    bool takesWholePictures() const override { return true; }
    void onSave() override;
    void onRestore() override;

private:
    void openPath(const QPainterPath& userPath, const Path2D* source);
    std::string transformAttribute() const;
    void closeGroups(int count);

    double w;
    double h;
    std::string styleSheet;
    std::string defs;
    std::string body;
    int nextClipId = 0;
    int openGroups = 0; // clip groups opened since the last save
    std::vector<int> savedGroups;
    std::unordered_map<qint64, std::string> imageUrls; // by image cache key
};

// Text with &, <, >, " and ' as numeric entities and characters XML cannot
// hold (controls, invalid UTF-8) dropped or replaced.
std::string escapeXml(std::string_view text);
// SVG path data of a Qt path: M, L, C and Z.
std::string svgPathData(const QPainterPath& path);

} // namespace brivo
