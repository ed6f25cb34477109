#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// Horizontal text alignment, and the vertical one in a popover that closes on a choice.
class TextAlignRow : public PanelRow {
    Q_OBJECT
public:
    explicit TextAlignRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Button* verticalTrigger() const { return m_vertical; }
    kit::Popover* verticalPopover() const { return m_popover; }

private:
    std::vector<std::pair<kit::Toggle*, std::string>> m_horizontal;
    std::vector<std::pair<kit::Toggle*, std::string>> m_verticals;
    kit::Button* m_vertical;
    kit::Popover* m_popover;
};

} // namespace brivo::ui
