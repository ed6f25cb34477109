/*
 * Offers the dash patterns as toggles in the row and the roughness as toggles in a popover. The
 * constructor makes one toggle per table entry and keeps it beside the value it stands for; a
 * press sends that value as a change. setInput works the other way and marks the toggles that
 * match the input. Patterns are compared as text keys, roughness as numbers.
 */
#include "app/ui/properties/StrokePatternRow.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Toggle.h"
#include "engine/model/JsonWriter.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {
struct Pattern {
    const char* title;
    // Has to equal the text patternKey makes from dashes, since setInput compares the two; the
    // empty list goes with "0".
    const char* key;
    const char* icon;
    std::vector<double> dashes;
};
const Pattern kPatterns[] = {
    { "Solid stroke", "0", "SolidStrokeIcon", {} },
    { "Dotted stroke", "0.5,2", "DottedStrokeIcon", { 0.5, 2 } },
    { "Dashed stroke", "3,4", "DashedStrokeIcon", { 3, 4 } },
};
struct Roughness {
    const char* title;
    double value;
    const char* icon;
};
// Kept in the order none, low, high: band picks by index, and setInput uses the same index for its
// short names.
const Roughness kRoughnesses[] = {
    { "No roughness", 0, "RoughnessNoneIcon" },
    { "Low roughness", 1, "RoughnessLowIcon" },
    { "High roughness", 2, "RoughnessHighIcon" },
};

// The band of a roughness: none at 0 or less, low up to 1, high above.
const Roughness& band(double r)
{
    if (r <= 0)
        return kRoughnesses[0];
    if (r <= 1)
        return kRoughnesses[1];
    return kRoughnesses[2];
}
} // namespace

StrokePatternRow::StrokePatternRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("stroke-pattern-row"));
    QHBoxLayout* line = addLine();
    for (const Pattern& pattern : kPatterns) {
        // Converted once per toggle and captured by value, so each press sends its own copy of the
        // list.
        const Json dashes = pattern.dashes;
        auto* toggle
            = valueToggle(this, QString::fromLatin1(pattern.title), ToggleSend::OnEveryPress, [this, dashes] {
                  send(Json { { "strokePattern", dashes } });
              });
        toggle->setIconName(QString::fromLatin1(pattern.icon));
        line->addWidget(toggle);
        m_patterns.emplace_back(toggle, pattern.key);
    }
    m_roughness = iconButton(this, QStringLiteral("Roughness"), QString::fromLatin1(kRoughnesses[0].icon));
    line->addWidget(m_roughness);
    line->addStretch(1);

    m_popover = contentPopover(this, 4, 4);
    auto* choices = new QHBoxLayout();
    choices->setSpacing(4);
    for (const Roughness& roughness : kRoughnesses) {
        const double value = roughness.value;
        auto* toggle = valueToggle(
            m_popover, QString::fromLatin1(roughness.title), ToggleSend::OnEveryPress, [this, value] {
                send(Json { { "roughness", value } });
            });
        toggle->setIconName(QString::fromLatin1(roughness.icon));
        choices->addWidget(toggle);
        m_roughnesses.emplace_back(toggle, value);
    }
    m_popover->content()->addLayout(choices);
    QObject::connect(m_roughness, &QAbstractButton::clicked, m_popover,
        [this] { m_popover->openBeside(m_roughness, kit::Popover::Side::Bottom, kit::Popover::Align::End); });
}

std::optional<std::string> StrokePatternRow::patternKey(const PanelInput& input)
{
    const MaybeJson pattern = shownValue(input, "strokePattern");
    if (!pattern || !pattern->is_array())
        return std::nullopt;
    // The loop below would leave an empty key here, which matches no entry in kPatterns.
    if (pattern->empty())
        return "0";
    std::string key;
    for (const Json& n : *pattern) {
        if (!key.empty())
            key += ",";
        key += toJsonText(n);
    }
    return key;
}

void StrokePatternRow::setInput(const PanelInput& input)
{
    const auto key = patternKey(input);
    for (auto& [toggle, value] : m_patterns)
        toggle->setPressed(key && *key == value);
    // With no number to show, 0 stands in, so the trigger reads None and the first toggle is
    // pressed.
    const double r = shownNumber(input, "roughness").value_or(0);
    const Roughness& shown = band(r);
    static const char* const names[] = { "None", "Low", "High" };
    // band returns a reference into kRoughnesses, so the pointer difference is the entry's index:
    // 1.5 gives 2, "High".
    setTitle(
        m_roughness, titled(QStringLiteral("Roughness"), QString::fromLatin1(names[&shown - kRoughnesses])));
    m_roughness->setIconName(QString::fromLatin1(shown.icon));
    // An exact match, unlike the band: 1.5 shows the High icon on the trigger but presses no
    // toggle.
    for (auto& [toggle, value] : m_roughnesses)
        toggle->setPressed(r == value);
}

} // namespace brivo::ui
