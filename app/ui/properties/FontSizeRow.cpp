/*
 * Sets the font size through four toggles labelled with letters. A press sends the size as a
 * number, even on the toggle already pressed, and setInput presses the one that equals the size
 * shown.
 */
#include "app/ui/properties/FontSizeRow.h"

#include "app/ui/kit/Toggle.h"

#include <QHBoxLayout>

namespace brivo::ui {

namespace {
struct Size {
    const char* title;
    const char* label;
    double value;
};
const Size kSizes[] = {
    { "Small", "S", 16 },
    { "Medium", "M", 20 },
    { "Large", "L", 28 },
    { "Extra Large", "XL", 40 },
};
} // namespace

FontSizeRow::FontSizeRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("font-size-row"));
    QHBoxLayout* line = addLine();
    for (const Size& size : kSizes) {
        const double value = size.value;
        auto* toggle
            = valueToggle(this, QString::fromLatin1(size.title), ToggleSend::OnEveryPress, [this, value] {
                  send(Json { { "fontSize", value } });
              });
        toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toggle->setText(QString::fromLatin1(size.label));
        toggle->setStyleSheet(QStringLiteral("font-size: 12px;"));
        line->addWidget(toggle);
        m_toggles.emplace_back(toggle, value);
    }
    line->addStretch(1);
}

void FontSizeRow::setInput(const PanelInput& input)
{
    const auto shown = shownNumber(input, "fontSize");
    // Exact comparison works because the table's sizes are whole numbers, which a double holds
    // exactly. A size between the steps, such as 24, presses nothing.
    for (auto& [toggle, value] : m_toggles)
        toggle->setPressed(shown && *shown == value);
}

} // namespace brivo::ui
