#pragma once

#include "app/ui/properties/ColorChoiceRows.h"

namespace brivo::ui {

// The stroke colour, which the text of the shapes takes too: the picker and seven rings.
class StrokeColorRow : public ColorChoiceRows {
    Q_OBJECT
public:
    explicit StrokeColorRow(PanelContext context, QWidget* parent = nullptr);
};

} // namespace brivo::ui
