#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui::kit {
class Slider;
}

namespace brivo::ui {

// A full-width opacity slider; one drag is one gesture.
class OpacityRow : public PanelRow {
    Q_OBJECT
public:
    explicit OpacityRow(QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Slider* slider() const { return m_slider; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    kit::Slider* m_slider;
    bool m_dragging = false;
};

} // namespace brivo::ui
