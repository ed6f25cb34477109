#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui::kit {
class NumberField;
}

namespace brivo::ui {

// Thin, medium and thick strokes, and any width typed or picked in its popover.
class StrokeWidthRow : public PanelRow {
    Q_OBJECT
public:
    explicit StrokeWidthRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Popover* popover() const { return m_popover; }
    kit::NumberField* field() const { return m_field; }

private:
    std::vector<std::pair<kit::Toggle*, double>> m_toggles;
    kit::Popover* m_popover;
    kit::NumberField* m_field;
};

} // namespace brivo::ui
