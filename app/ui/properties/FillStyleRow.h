#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// No fill, hachure, cross hatch or solid; each toggle acts only when turned on.
class FillStyleRow : public PanelRow {
    Q_OBJECT
public:
    explicit FillStyleRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

private:
    std::vector<std::pair<kit::Toggle*, std::string>> m_toggles;
};

} // namespace brivo::ui
