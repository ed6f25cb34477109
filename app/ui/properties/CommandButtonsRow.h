#pragma once

#include "app/ui/properties/PanelRow.h"

namespace brivo::ui {

// A row of buttons that each run one command with no arguments on the editor's selection.
class CommandButtonsRow : public PanelRow {
    Q_OBJECT
public:
    struct Entry {
        const char* name;
        const char* command;
        const char* icon;
    };
    // One line per list of entries.
    CommandButtonsRow(
        PanelContext context, const std::vector<std::vector<Entry>>& lines, QWidget* parent = nullptr);
    void setInput(const PanelInput& input) override;

    kit::Button* button(const QString& command) const;

private:
    void refreshTitles();

    PanelContext m_context;
    std::vector<std::pair<Entry, kit::Button*>> m_buttons;
};

} // namespace brivo::ui
