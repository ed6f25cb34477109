#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// Hand-written, sans-serif, serif and monospace text, each shown by a sample in its kind of face.
class FontFamilyRow : public PanelRow {
    Q_OBJECT
public:
    explicit FontFamilyRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

private:
    std::vector<std::pair<kit::Toggle*, std::string>> m_toggles;
};

} // namespace brivo::ui
