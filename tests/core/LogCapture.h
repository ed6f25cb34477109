#pragma once

#include <string>
#include <vector>

namespace brivo::app::coretest {

// Captures the engine log while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
    bool contains(const std::string& text) const;
};

} // namespace brivo::app::coretest
