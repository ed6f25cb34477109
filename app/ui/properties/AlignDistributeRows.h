#pragma once

#include "app/ui/properties/CommandButtonsRow.h"

namespace brivo::ui {

// Aligning and distributing the selected shapes, in two lines.
class AlignDistributeRows : public CommandButtonsRow {
    Q_OBJECT
public:
    explicit AlignDistributeRows(PanelContext context, QWidget* parent = nullptr);
};

} // namespace brivo::ui
