#pragma once

#include "app/ui/properties/CommandButtonsRow.h"

namespace brivo::ui {

// Bring to front, bring forward, send backward, send to back.
class ZOrderRow : public CommandButtonsRow {
    Q_OBJECT
public:
    explicit ZOrderRow(PanelContext context, QWidget* parent = nullptr);
};

} // namespace brivo::ui
