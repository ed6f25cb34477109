#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// Solid, dotted or dashed strokes, and the roughness of the hand-drawn look in a popover.
class StrokePatternRow : public PanelRow {
    Q_OBJECT
public:
    explicit StrokePatternRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Button* roughnessTrigger() const { return m_roughness; }
    kit::Popover* roughnessPopover() const { return m_popover; }

    // "0" for a solid stroke, the dash lengths joined by "," otherwise; nothing when mixed.
    static std::optional<std::string> patternKey(const PanelInput& input);

private:
    std::vector<std::pair<kit::Toggle*, std::string>> m_patterns;
    std::vector<std::pair<kit::Toggle*, double>> m_roughnesses;
    kit::Button* m_roughness;
    kit::Popover* m_popover;
};

} // namespace brivo::ui
