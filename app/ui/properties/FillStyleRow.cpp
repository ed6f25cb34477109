/*
 * Sets the fill style through a line of icon toggles built from one table. A toggle that is turned
 * on sends its value as fillStyle, and setInput presses the toggle whose value matches the one
 * shown.
 */
#include "app/ui/properties/FillStyleRow.h"

#include "app/ui/kit/Toggle.h"

#include <QHBoxLayout>

namespace brivo::ui {

namespace {
struct FillStyle {
    const char* title;
    const char* value;
    const char* icon;
};
// The titles hold a character outside Latin-1, so they are read with fromUtf8; the icon names are
// plain ASCII.
const FillStyle kFillStyles[] = {
    { "No fill", "none", "FillNoneIcon" },
    { "Fill style \u23AF Hachure", "hachure", "FillHachureIcon" },
    { "Fill style \u23AF Cross Hatch", "cross-hatch", "FillCrossHatchIcon" },
    { "Fill style \u23AF Solid", "solid", "FillSolidIcon" },
};
} // namespace

FillStyleRow::FillStyleRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("fill-style-row"));
    QHBoxLayout* line = addLine();
    for (const FillStyle& style : kFillStyles) {
        const std::string value = style.value;
        auto* toggle
            = valueToggle(this, QString::fromUtf8(style.title), ToggleSend::WhenTurnedOn, [this, value] {
                  send(Json { { "fillStyle", value } });
              });
        toggle->setIconName(QString::fromLatin1(style.icon));
        line->addWidget(toggle);
        m_toggles.emplace_back(toggle, value);
    }
    line->addStretch(1);
}

void FillStyleRow::setInput(const PanelInput& input)
{
    const auto shown = shownText(input, "fillStyle");
    // When no single style is shown, or it is not in the table, all toggles are released.
    for (auto& [toggle, value] : m_toggles)
        toggle->setPressed(shown && *shown == value);
}

} // namespace brivo::ui
