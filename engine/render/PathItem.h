#pragma once

#include "engine/model/core.h"

#include <string>
#include <vector>

namespace brivo {

// One SVG path command: a letter and its numbers ("M", {0, 0}).
struct PathItem {
    std::string letter;
    std::vector<double> values;

    Json toJson() const;
    bool operator==(const PathItem&) const = default;
};

using PathItems = std::vector<PathItem>;

// SVG path text of the items, numbers in shortest form. Unknown letters are
// skipped; an item with too few numbers throws "Invalid path item: " + JSON.
std::string pathItemsToSvgPath(const PathItems& items);

} // namespace brivo
