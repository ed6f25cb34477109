/*
 * A row of four toggles, one per preset width, each sending its own strokeWidth when pressed. The
 * row keeps no state of its own: setInput presses the toggle whose width the records share.
 */
#include "app/ui/properties/PenWidthRow.h"

#include "app/ui/kit/Toggle.h"

#include <QHBoxLayout>

namespace brivo::ui {

namespace {
struct Pen {
    const char* title;
    double value;
    double iconStroke;
};
const Pen kPens[] = {
    { "Thin pen", 4, 2 },
    { "Medium pen", 8, 4 },
    { "Thick pen", 16, 8 },
    { "Extra thick pen", 28, 12 },
};
} // namespace

PenWidthRow::PenWidthRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("pen-width-row"));
    QHBoxLayout* line = addLine();
    for (const Pen& pen : kPens) {
        const double value = pen.value;
        auto* toggle
            = valueToggle(this, QString::fromLatin1(pen.title), ToggleSend::OnEveryPress, [this, value] {
                  send(Json { { "strokeWidth", value } });
              });
        toggle->setIconName(QStringLiteral("minus"), { {}, pen.iconStroke, 0 });
        line->addWidget(toggle);
        m_toggles.emplace_back(toggle, value);
    }
    line->addStretch(1);
}

void PenWidthRow::setInput(const PanelInput& input)
{
    // Mixed or missing widths fall back to 2, which is none of 4, 8, 16 and 28, so no toggle is
    // pressed; a shared 8 presses the second.
    const double w = shownNumber(input, "strokeWidth").value_or(2);
    for (auto& [toggle, value] : m_toggles)
        toggle->setPressed(w == value);
}

} // namespace brivo::ui
