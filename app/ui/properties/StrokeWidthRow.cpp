/*
 * Offers three fixed widths as toggles and a number field in a popover for the rest. Toggles and
 * field send the same strokeWidth change, and setInput brings both in line with the width shown by
 * the input.
 */
#include "app/ui/properties/StrokeWidthRow.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/Label.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Toggle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {
struct Width {
    const char* title;
    double value;
};
const Width kWidths[] = { { "Thin stroke", 2 }, { "Medium stroke", 4 }, { "Thick stroke", 6 } };
// The choices offered by the popover's field. They include the three toggle widths, 2, 4 and 6.
const std::vector<double> kPresets = { 0, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 20, 28, 36 };
} // namespace

StrokeWidthRow::StrokeWidthRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("stroke-width-row"));
    QHBoxLayout* line = addLine();
    for (const Width& width : kWidths) {
        const double value = width.value;
        auto* toggle
            = valueToggle(this, QString::fromLatin1(width.title), ToggleSend::OnEveryPress, [this, value] {
                  send(Json { { "strokeWidth", value } });
              });
        // One icon serves all the toggles; the width handed over with it is what differs.
        toggle->setIconName(QStringLiteral("minus"), { {}, value, 0 });
        line->addWidget(toggle);
        m_toggles.emplace_back(toggle, value);
    }
    auto* trigger = iconButton(this, QStringLiteral("Stroke width"), QStringLiteral("StrokeWidthIcon"));
    line->addWidget(trigger);
    line->addStretch(1);

    m_popover = contentPopover(this, 12);
    m_popover->content()->addWidget(new kit::Label(QStringLiteral("Stroke width"), m_popover));
    m_field = numberField(m_popover, QStringLiteral("Stroke width"), 56, [this](double n) {
        send(Json { { "strokeWidth", n } });
    });
    // Zero is allowed and is also the first preset.
    m_field->setMinValue(0);
    m_field->setSelectValues(kPresets);
    m_popover->content()->addWidget(m_field);
    QObject::connect(trigger, &QAbstractButton::clicked, m_popover, [this, trigger] {
        m_popover->openBeside(trigger, kit::Popover::Side::Bottom, kit::Popover::Align::End);
    });
}

void StrokeWidthRow::setInput(const PanelInput& input)
{
    // With no width to show, 2 stands in, so the thin toggle is pressed and the field is given 2.
    // A width such as 5 presses no toggle and appears in the field alone.
    const double w = shownNumber(input, "strokeWidth").value_or(2);
    for (auto& [toggle, value] : m_toggles)
        toggle->setPressed(w == value);
    showNumber(m_field, w);
}

} // namespace brivo::ui
