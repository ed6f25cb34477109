#pragma once

// Text measurement with Qt's font engine: unhinted outlines at fractional
// pixel sizes on a 72-dpi device, so a measurement never depends on the zoom
// at which the text is later painted.

#include "engine/render/TextMetric.h"
#include "engine/render/text/FontMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace brivo {
struct CssFont;
}

namespace brivo::textLayout {

// Qt rounds font sizes to whole pixels, so text is measured (and should be
// painted) at one large reference size and scaled: the advances of unhinted
// outlines are linear in the size.
constexpr int kReferencePixelSize = 100;

struct ScaledFont {
    QFont font; // at kReferencePixelSize
    double scale = 1; // CSS pixel size / kReferencePixelSize
};

// Reads a CSS font shorthand (style, weight, size in px, families). An invalid
// shorthand gives nothing.
std::optional<ScaledFont> fontFromCss(const std::string& cssFont);
ScaledFont referenceFont(const CssFont& font);

// Advance, font box and ink box of text in a CSS font, measured at the
// reference size; zeros for an invalid font. Shared by every canvas so that
// drawing, layout and export agree.
::brivo::TextMetric measureAtReferenceSize(const std::string& cssFont, const std::string& text);
// The same without the ink box (left at zero), which costs as much again to find: what
// layout needs.
::brivo::TextMetric advanceAtReferenceSize(const std::string& cssFont, const std::string& text);

// Qt finds the system's fonts and opens a face the first time text is measured
// or drawn, which a first frame with text would wait for. This does it once per
// program on another thread, for a shape's default font and the interface's,
// and has the GUI thread make what it keeps of its own when its event loop
// first runs; nothing without a QGuiApplication, or off the GUI thread.
// Whoever started it waits for the worker with waitForFontsAhead before the
// application goes.
void prepareFontsAhead();
void waitForFontsAhead();

class QtFontMetrics : public FontMetrics {
public:
    QtFontMetrics();
    ~QtFontMetrics() override;

    void setFont(const std::string& cssFont) override;
    bool takesFont(const std::string& cssFont) override;
    TextMetric textMetric(const std::string& text) override;

private:
    // Whether each font seen reads; measurements are cached by measureAtReferenceSize.
    std::unordered_map<std::string, bool> m_valid;
    std::string m_font;
};

} // namespace brivo::textLayout
