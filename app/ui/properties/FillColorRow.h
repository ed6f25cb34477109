#pragma once

#include "app/ui/properties/ColorChoiceRows.h"

namespace brivo::ui {

// The fill colour: the picker and seven light quick colours.
class FillColorRow : public ColorChoiceRows {
    Q_OBJECT
public:
    explicit FillColorRow(PanelContext context, QWidget* parent = nullptr);
};

} // namespace brivo::ui
