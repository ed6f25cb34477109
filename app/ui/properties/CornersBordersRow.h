#pragma once

#include "app/ui/properties/PanelRow.h"

#include <array>

namespace brivo::ui::kit {
class Checkbox;
class Select;
} // namespace brivo::ui::kit

namespace brivo::ui {

// The corner radii (all four at once or each alone) and the borders of boxes, each in a popover.
class CornersBordersRow : public PanelRow {
    Q_OBJECT
public:
    explicit CornersBordersRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Popover* cornersPopover() const { return m_cornersPopover; }
    kit::Popover* bordersPopover() const { return m_bordersPopover; }
    kit::NumberField* radiusField() const { return m_radius; }
    // In corner order: left top, right top, right bottom, left bottom.
    kit::NumberField* cornerField(int corner) const { return m_corners[corner]; }
    kit::Select* positionSelect() const { return m_position; }
    // In border order: top, right, bottom, left.
    kit::Checkbox* borderBox(int side) const { return m_borders[side]; }

private:
    void sendCorner(int corner, double n);
    void sendBorder(int side, bool on);

    kit::Popover* m_cornersPopover;
    kit::Popover* m_bordersPopover;
    kit::NumberField* m_radius;
    std::array<kit::NumberField*, 4> m_corners {};
    kit::Select* m_position;
    std::array<kit::Checkbox*, 4> m_borders {};
};

} // namespace brivo::ui
