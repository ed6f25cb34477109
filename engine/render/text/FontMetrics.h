#pragma once

// The one source of text measurements the layout uses. The program measures
// with the built-in fonts; tests use a fixed-width metric.

#include <string>

namespace brivo::textLayout {

// Font-box values: every run of one font has the same height whatever its letters.
struct TextMetric {
    double width = 0;
    double height = 0; // ascent + descent
    double ascent = 0;
    double descent = 0;
};

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // A CSS font shorthand such as normal 400 16px "Inter"; an invalid one is ignored.
    virtual void setFont(const std::string& cssFont) = 0;
    // Whether setFont surely takes the font; false when it may keep the one before, or cannot tell.
    virtual bool takesFont(const std::string&) { return false; }
    virtual TextMetric textMetric(const std::string& text) = 0;
};

} // namespace brivo::textLayout
