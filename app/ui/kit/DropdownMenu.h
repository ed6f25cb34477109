#pragma once

#include "app/ui/kit/MenuPanel.h"

class QAbstractButton;

namespace brivo::ui::kit {

// A menu opened from a trigger, placed below it 4 px away.
class DropdownMenu : public MenuPanel {
    Q_OBJECT
public:
    enum class Align { Start, Center, End };

    explicit DropdownMenu(QWidget* parent = nullptr);

    // Opens below `anchor` (above when there is no room), aligned to its start, centre or end.
    void popupBeside(QWidget* anchor, Align align = Align::Start, int sideOffset = 4, int alignOffset = 0);
    // Opens on every click of `trigger`.
    void attachTo(QAbstractButton* trigger, Align align = Align::Start);
};

} // namespace brivo::ui::kit
