/*
 * Sets the font family through a line of toggles that show the letters "Aa" in different faces. A
 * press sends the table's value as fontFamily, and setInput presses the toggle with the same
 * value.
 */
#include "app/ui/properties/FontFamilyRow.h"

#include "app/ui/kit/Toggle.h"
#include "app/ui/theme/ThemeTokens.h"

#include <QHBoxLayout>

namespace brivo::ui {

namespace {
// value is what gets sent and compared, while sample only styles the button, so the two may name
// different faces.
struct Family {
    const char* title;
    const char* value;
    const char* sample; // the interface face of its kind
};
const Family kFamilies[] = {
    { "Handwriting", "Tessaline", fonts::hand },
    { "Sans Serif", "Inter", fonts::sans },
    { "Serif", "Newsreader", fonts::serif },
    { "Monospace", "JetBrains Mono", fonts::mono },
};
} // namespace

FontFamilyRow::FontFamilyRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("font-family-row"));
    QHBoxLayout* line = addLine();
    for (const Family& family : kFamilies) {
        const std::string value = family.value;
        // Unlike the fill style toggles, these send on every press, so pressing the current family
        // again applies it once more.
        auto* toggle
            = valueToggle(this, QString::fromLatin1(family.title), ToggleSend::OnEveryPress, [this, value] {
                  send(Json { { "fontFamily", value } });
              });
        toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toggle->setText(QStringLiteral("Aa"));
        toggle->setStyleSheet(QStringLiteral("font-family: \"%1\"; font-weight: 500;").arg(family.sample));
        toggle->setProperty("sampleFamily", QString::fromLatin1(family.sample));
        line->addWidget(toggle);
        m_toggles.emplace_back(toggle, value);
    }
    line->addStretch(1);
}

void FontFamilyRow::setInput(const PanelInput& input)
{
    const auto shown = shownText(input, "fontFamily");
    // The match is on the exact family name; a family outside the table leaves all toggles
    // released.
    for (auto& [toggle, value] : m_toggles)
        toggle->setPressed(shown && *shown == value);
}

} // namespace brivo::ui
