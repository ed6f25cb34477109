#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

class ColorPicker;
class ColorSwatch;

// Two lines of colour controls: a trigger showing the colour, whose popover holds the colour
// picker, then seven quick colours that act only when turned on.
class ColorChoiceRows : public PanelRow {
    Q_OBJECT
public:
    struct QuickColor {
        const char* name;
        const char* value;
    };
    struct Options {
        const char* title; // "Fill color"
        const char* field; // the field shown
        const char* fallback; // shown when mixed
        std::vector<const char*> sends; // the fields a choice sets
        bool ring = false; // quick colours as rings
        bool outlineTrigger = false;
        std::vector<QuickColor> quickColors; // three on the first line, four on the second
    };

    ColorChoiceRows(const Options& options, PanelContext context, QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Button* trigger() const { return m_trigger; }
    ColorSwatch* triggerSwatch() const { return m_swatch; }
    kit::Popover* popover() const { return m_popover; }
    ColorPicker* picker() const { return m_picker; }

private:
    void send(const std::string& color) const;
    void followTheme();

    Options m_options;
    PanelContext m_context;
    kit::Button* m_trigger;
    ColorSwatch* m_swatch;
    kit::Popover* m_popover;
    ColorPicker* m_picker;
    std::vector<std::pair<kit::Toggle*, ColorSwatch*>> m_quick;
};

} // namespace brivo::ui
