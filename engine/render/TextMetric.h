#pragma once

namespace brivo {

// Font-box height, ascent and descent are the same for every text in one
// font; the actual values are the ink box of the measured text.
struct TextMetric {
    double width = 0;
    double height = 0;
    double ascent = 0;
    double descent = 0;
    double actualAscent = 0;
    double actualDescent = 0;
};

} // namespace brivo
