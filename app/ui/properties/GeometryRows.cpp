/*
 * Shows and edits position and size in four number fields, with a small button that exchanges
 * width and height. Typing in a field sends that one value for the selection, while the exchange
 * builds a separate change per record from the input kept by setInput. The button lies outside the
 * layouts, so placeSwap has to position it again after input and resizing.
 */
#include "app/ui/properties/GeometryRows.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/NumberField.h"

#include <QHBoxLayout>
#include <cmath>

namespace brivo::ui {

namespace {
struct Geometry {
    const char* label;
    const char* title;
    const char* field;
    bool nonNegative;
};
// The first two entries go on the first line and the last two on the second, through i / 2 below.
// Positions may be negative; sizes may not.
const Geometry kFields[] = {
    { "X", "X", "left", false },
    { "Y", "Y", "top", false },
    { "W", "Width", "width", true },
    { "H", "Height", "height", true },
};
constexpr int kFieldWidth = 62;
} // namespace

GeometryRows::GeometryRows(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("geometry-rows"));
    QHBoxLayout* lines[2] = { addLine(), addLine() };
    for (int i = 0; i < 4; ++i) {
        const Geometry& g = kFields[i];
        const std::string name = g.field;
        auto* field = numberField(this, QString::fromLatin1(g.title), kFieldWidth, [this, name](double n) {
            send(Json { { name, n } });
        });
        field->setLabel(QString::fromLatin1(g.label));
        if (g.nonNegative)
            field->setMinValue(0);
        m_fields[i] = { name, field };
        lines[i / 2]->addWidget(field);
    }
    m_swap
        = iconButton(this, QStringLiteral("Swap width and height"), QStringLiteral("arrow-right-left"), 12);
    m_swap->setFixedSize(16, 16);
    m_swap->setProperty("muted", true);
    QObject::connect(m_swap, &QAbstractButton::clicked, this, &GeometryRows::swap);
    for (QHBoxLayout* line : lines)
        line->addStretch(1);
}

kit::NumberField* GeometryRows::field(const std::string& name) const
{
    for (const auto& [n, field] : m_fields)
        if (n == name)
            return field;
    return nullptr;
}

void GeometryRows::setInput(const PanelInput& input)
{
    keepInput(input);
    for (const auto& [name, field] : m_fields) {
        const auto shown = shownNumber(input, name);
        // Rounds to whole numbers for display only, with halves going up: 10.5 shows 11 and -2.5
        // shows -2, where std::round would give -3. The records keep their fractions.
        showNumber(field, shown ? std::optional<double>(std::floor(*shown + 0.5)) : std::nullopt);
    }
    placeSwap();
}

void GeometryRows::resizeEvent(QResizeEvent* event)
{
    PanelRow::resizeEvent(event);
    placeSwap();
}

// Centres the button on the width field's height, and raises it because it overlaps the line of
// fields. It relies on the constructor having stored a field named "width", since field returns
// null for unknown names.
void GeometryRows::placeSwap()
{
    // Between W and H, 50 px from the row's left edge.
    m_swap->move(50, field("width")->geometry().center().y() - m_swap->height() / 2);
    m_swap->raise();
}

void GeometryRows::swap()
{
    // Each shape swaps its own sides, whatever the others have.
    std::vector<Json> changes;
    // Both lists follow the order of the kept records, so index i is the same shape in each.
    // Records of 100 by 40 and 30 by 50 become 40 by 100 and 50 by 30; a missing side counts as 0.
    const auto widths = recordValues(keptInput(), "width", 0);
    const auto heights = recordValues(keptInput(), "height", 0);
    for (size_t i = 0; i < keptInput().size(); ++i)
        changes.push_back(Json { { "width", heights[i] }, { "height", widths[i] } });
    sendEach(keptInput(), changes);
}

} // namespace brivo::ui
