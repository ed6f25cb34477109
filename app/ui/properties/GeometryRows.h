#pragma once

#include "app/ui/properties/PanelRow.h"

#include <array>

namespace brivo::ui {

// X and Y, then width and height with a button that swaps them.
class GeometryRows : public PanelRow {
    Q_OBJECT
public:
    explicit GeometryRows(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    // "left", "top", "width" or "height".
    kit::NumberField* field(const std::string& name) const;
    kit::Button* swapButton() const { return m_swap; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void swap();
    void placeSwap();

    std::array<std::pair<std::string, kit::NumberField*>, 4> m_fields;
    kit::Button* m_swap;
};

} // namespace brivo::ui
