/*
 * Sets the horizontal alignment from toggles in the row and the vertical one from toggles in a
 * popover. Both groups are built from tables whose value is sent on a press and later compared
 * with the input in setInput. The popover's trigger also carries state: its icon follows the
 * vertical alignment shown, so the choice can be read while the popover is closed.
 */
#include "app/ui/properties/TextAlignRow.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Toggle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {
struct Align {
    const char* title;
    // Sent as it stands and matched against the input, so a change here affects both directions.
    const char* value;
    const char* icon;
};
const Align kHorizontal[] = {
    { "Align text left", "left", "text-align-start" },
    { "Align text center", "center", "text-align-center" },
    { "Align text right", "right", "text-align-end" },
};
const Align kVertical[] = {
    { "Align text top", "top", "TextAlignTopIcon" },
    { "Align text middle", "middle", "TextAlignMiddleIcon" },
    { "Align text bottom", "bottom", "TextAlignBottomIcon" },
};
} // namespace

TextAlignRow::TextAlignRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("text-align-row"));
    QHBoxLayout* line = addLine();
    for (const Align& align : kHorizontal) {
        const std::string value = align.value;
        auto* toggle
            = valueToggle(this, QString::fromLatin1(align.title), ToggleSend::OnEveryPress, [this, value] {
                  send(Json { { "horzAlign", value } });
              });
        toggle->setIconName(QString::fromLatin1(align.icon));
        line->addWidget(toggle);
        m_horizontal.emplace_back(toggle, value);
    }
    // Starts with the middle icon, the same one setInput falls back to.
    m_vertical
        = iconButton(this, QStringLiteral("Align text vertically"), QStringLiteral("TextAlignMiddleIcon"));
    line->addWidget(m_vertical);
    line->addStretch(1);

    m_popover = contentPopover(this, 4, 4);
    auto* choices = new QHBoxLayout();
    choices->setSpacing(4);
    for (const Align& align : kVertical) {
        const std::string value = align.value;
        auto* toggle = valueToggle(
            m_popover, QString::fromLatin1(align.title), ToggleSend::OnEveryPress, [this, value] {
                // The popover is closed before the change goes out, so whatever handles the change
                // runs after the close call.
                m_popover->close();
                send(Json { { "vertAlign", value } });
            });
        toggle->setIconName(QString::fromLatin1(align.icon));
        choices->addWidget(toggle);
        m_verticals.emplace_back(toggle, value);
    }
    m_popover->content()->addLayout(choices);
    QObject::connect(m_vertical, &QAbstractButton::clicked, m_popover,
        [this] { m_popover->openBeside(m_vertical, kit::Popover::Side::Bottom, kit::Popover::Align::End); });
}

void TextAlignRow::setInput(const PanelInput& input)
{
    // With no alignment to show, or one outside the table, none of the three toggles is pressed.
    const auto horizontal = shownText(input, "horzAlign");
    for (auto& [toggle, value] : m_horizontal)
        toggle->setPressed(horizontal && *horizontal == value);
    const auto vertical = shownText(input, "vertAlign");
    // Stays in place when the input has no vertical alignment or an unlisted one. The trigger then
    // shows middle while no toggle in the popover is pressed, which tells this case apart from a
    // real "middle".
    const char* icon = "TextAlignMiddleIcon";
    for (const Align& align : kVertical)
        if (vertical && *vertical == align.value)
            icon = align.icon;
    m_vertical->setIconName(QString::fromLatin1(icon));
    for (auto& [toggle, value] : m_verticals)
        toggle->setPressed(vertical && *vertical == value);
}

} // namespace brivo::ui
