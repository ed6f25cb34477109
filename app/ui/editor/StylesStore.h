#pragma once

// The style presets: for each kind of shape, the style the user applied last. New
// shapes take their type's preset; kept in the page storage under "styles".

#include "app/core/PersistedStore.h"

#include <optional>

namespace brivo::ui {

using Json = app::Json;

extern const std::vector<std::string> COMMON_STYLE_PROPS;
extern const std::vector<std::string> TEXT_STYLE_PROPS;
extern const std::vector<std::string> IMAGE_STYLE_PROPS;
extern const std::vector<std::string> LINE_STYLE_PROPS;
extern const std::vector<std::string> CONNECTOR_STYLE_PROPS;
extern const std::vector<std::string> FREEHAND_STYLE_PROPS;
extern const std::vector<std::string> HIGHLIGHTER_STYLE_PROPS;

// The tools whose activity makes the properties panel edit their preset.
extern const std::vector<std::string> STYLE_PRESET_TOOLS;
bool isStylePresetTool(const std::string& toolId);

class StylesStore : public app::PersistedStore {
    Q_OBJECT
public:
    static constexpr const char* storageKey = "styles";
    static Json defaults();

    explicit StylesStore(app::Storage* storage, QObject* parent = nullptr);

    // The preset record of a shape type; empty for a type without one.
    Json getStyleProps(const std::string& type) const;
    // Merges the picked fields of `props` into the presets of `type` (none: the common one).
    void setStyleProps(const std::optional<std::string>& type, const Json& props);
    // Whether a change of `type` keeps `key` in some preset.
    static bool takesStyleProp(const std::optional<std::string>& type, const std::string& key);
};

// The fields of `keys` that `props` defines and `except` does not name; values that must
// never become a preset (a zero width, a transparent stroke, fill or font colour, no opacity) dropped.
Json pickStyleProps(
    const Json& props, const std::vector<std::string>& keys, const std::vector<std::string>& except = {});

} // namespace brivo::ui
