#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// The widths of freehand and highlighter strokes.
class PenWidthRow : public PanelRow {
    Q_OBJECT
public:
    explicit PenWidthRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

private:
    std::vector<std::pair<kit::Toggle*, double>> m_toggles;
};

} // namespace brivo::ui
