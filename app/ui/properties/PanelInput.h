#pragma once

// What the properties panel shows: a list of records, each a live shape of the editor or a
// preset record {type, ...fields}, and the value every record shares for a field.

#include "app/ui/helpers/Helpers.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brivo {
class Shape;
}

namespace brivo::ui {

class PanelRecord {
public:
    explicit PanelRecord(std::shared_ptr<Shape> shape);
    // A preset record: its "type" is the tool id.
    explicit PanelRecord(Json preset);

    std::string type() const;
    // The field's value, or nothing when the record has no such field.
    MaybeJson field(std::string_view name) const;
    // A path-family shape whose outline is closed; a preset record never is.
    bool isClosedPath() const;
    const std::shared_ptr<Shape>& shape() const { return m_shape; }

private:
    std::shared_ptr<Shape> m_shape;
    Json m_preset;
};

using PanelInput = std::vector<PanelRecord>;

// The one value all records have for `name`; nothing when it is mixed or some record lacks
// it. Lists compare by their JSON text. `missingAs` stands in for a record without the field.
MaybeJson shownValue(
    const PanelInput& input, std::string_view name, const MaybeJson& missingAs = std::nullopt);
std::optional<double> shownNumber(const PanelInput& input, std::string_view name);
std::optional<std::string> shownText(const PanelInput& input, std::string_view name);
// While one is open over an input, shownValue answers the fields asked of it before (by any
// input) from one pass over its records: a selection of thousands is read once, not once a
// field. The input must not change meanwhile. On the thread that shows the panel only.
class ShownValuesScope {
public:
    explicit ShownValuesScope(const PanelInput& input);
    ~ShownValuesScope();
    ShownValuesScope(const ShownValuesScope&) = delete;
    ShownValuesScope& operator=(const ShownValuesScope&) = delete;

private:
    struct Memo;
    std::unique_ptr<Memo> m_memo;
    void* m_outer;
};

// Each record's own value of `name` (or `missingAs`), in input order.
std::vector<Json> recordValues(const PanelInput& input, std::string_view name, const Json& missingAs);

} // namespace brivo::ui
