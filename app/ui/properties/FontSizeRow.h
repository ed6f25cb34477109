#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// Small, medium, large and extra large text.
class FontSizeRow : public PanelRow {
    Q_OBJECT
public:
    explicit FontSizeRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

private:
    std::vector<std::pair<kit::Toggle*, double>> m_toggles;
};

} // namespace brivo::ui
