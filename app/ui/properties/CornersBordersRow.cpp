/*
 * Edits corner radii, border sides and border position from two popovers opened by icon buttons.
 * setInput keeps the input and fills the controls from it; sendCorner and sendBorder later read
 * that kept input to build one change per record. The overall radius and the position need no such
 * merge and send one change for the whole selection. The order of the corner and border tables is
 * also the order of the stored lists, so an index means the same side in the tables, the widgets
 * and the data.
 */
#include "app/ui/properties/CornersBordersRow.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/Checkbox.h"
#include "app/ui/kit/Label.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Select.h"
#include "app/ui/kit/Separator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

const std::vector<double> kRadii = { 0, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64 };
// Stands for a record without corners, both when showing and when building changes. kAllBorders
// does the same for borders, so a record without that field counts as having all four sides on.
const Json kNoCorners = Json::array({ 0, 0, 0, 0 });
const Json kAllBorders = Json::array({ true, true, true, true });

// Grid cell, title and icon turn of each corner, in corner order.
struct Corner {
    int row, column;
    const char* title;
    double turn;
};
// List order runs clockwise while the grid fills by row, so index 2 sits at row 1, column 1 and
// index 3 at row 1, column 0. Reordering the entries would write radii to the wrong corners; to
// move a field on screen, change its row and column instead.
const Corner kCorners[] = {
    { 0, 0, "Left top corner", -90 },
    { 0, 1, "Right top corner", 0 },
    { 1, 1, "Right bottom corner", 90 },
    { 1, 0, "Left bottom corner", -180 },
};
// The same for the borders, in border order.
const Corner kBorders[] = {
    { 0, 0, "Top border", 0 },
    { 0, 1, "Right border", 90 },
    { 1, 0, "Bottom border", 180 },
    { 1, 1, "Left border", -90 },
};

QWidget* gap(QWidget* parent)
{
    auto* line = new kit::Separator(Qt::Horizontal, parent);
    line->setContentsMargins(0, 8, 0, 8);
    return line;
}

QLabel* iconLabel(QWidget* parent, const char* icon, double turn)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icons::pixmap(icon, 16, { {}, 1.5, turn }, parent->devicePixelRatioF()));
    label->setFixedSize(16, 16);
    return label;
}

// Gives exactly count numbers whatever the list looks like, so callers can index the result
// freely. Missing or non-numeric entries become the default and extra ones are dropped: [4, null,
// 6] with count 4 and default 0 gives 4, 0, 6, 0. A value that is not a list gives only defaults.
std::vector<double> numbers(const Json& list, size_t count, double missing)
{
    std::vector<double> out(count, missing);
    if (list.is_array())
        for (size_t i = 0; i < count && i < list.size(); ++i)
            if (list[i].is_number())
                out[i] = list[i].get<double>();
    return out;
}

} // namespace

CornersBordersRow::CornersBordersRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("corners-borders-row"));
    QHBoxLayout* line = addLine();
    auto* cornersTrigger = iconButton(this, QStringLiteral("Corners"), QStringLiteral("maximize"));
    auto* bordersTrigger = iconButton(this, QStringLiteral("Borders"), QStringLiteral("BordersIcon"));
    line->addWidget(cornersTrigger);
    line->addWidget(bordersTrigger);
    line->addStretch(1);

    m_cornersPopover = contentPopover(this, 12);
    m_cornersPopover->setObjectName(QStringLiteral("corners-popover"));
    m_cornersPopover->content()->addWidget(new kit::Label(QStringLiteral("Corner radius"), m_cornersPopover));
    // Overwrites all four corners with one number, so differences between corners and between
    // records are lost here. The single corner fields below keep them.
    m_radius = numberField(m_cornersPopover, QStringLiteral("Corner radius"), 80, [this](double n) {
        send(Json { { "corners", Json::array({ n, n, n, n }) } });
    });
    m_cornersPopover->content()->addWidget(m_radius);
    m_cornersPopover->content()->addWidget(gap(m_cornersPopover));
    auto* cornerGrid = new QGridLayout();
    cornerGrid->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        const Corner& corner = kCorners[i];
        auto* cell = new QHBoxLayout();
        cell->setSpacing(4);
        cell->addWidget(iconLabel(m_cornersPopover, "CornerRadiusIcon", corner.turn));
        // The index is captured by value because the loop variable is gone by the time the field
        // reports a number.
        m_corners[i] = numberField(m_cornersPopover, QString::fromLatin1(corner.title), 56,
            [this, i](double n) { sendCorner(i, n); });
        m_corners[i]->setPlaceholderText(QString());
        cell->addWidget(m_corners[i]);
        cornerGrid->addLayout(cell, corner.row, corner.column);
    }
    m_cornersPopover->content()->addLayout(cornerGrid);
    m_radius->setMinValue(0);
    m_radius->setSelectValues(kRadii);
    for (kit::NumberField* field : m_corners) {
        field->setMinValue(0);
        field->setSelectValues(kRadii);
    }

    m_bordersPopover = contentPopover(this, 12);
    m_bordersPopover->setObjectName(QStringLiteral("borders-popover"));
    m_bordersPopover->content()->addWidget(
        new kit::Label(QStringLiteral("Border position"), m_bordersPopover));
    m_position = new kit::Select(m_bordersPopover);
    m_position->setObjectName(QStringLiteral("Border position"));
    setTitle(m_position, QStringLiteral("Border position"));
    m_position->setSize(QStringLiteral("sm"));
    m_position->setFixedWidth(96);
    m_position->setStyleSheet(QStringLiteral("font-size: 12px;"));
    for (const char* position : { "center", "inside", "outside" })
        m_position->addOption(QString::fromLatin1(position), QString::fromLatin1(position));
    m_position->onValueChange = [this](const QString& value) {
        send(Json { { "borderPosition", value.toStdString() } });
    };
    m_bordersPopover->content()->addWidget(m_position);
    m_bordersPopover->content()->addWidget(gap(m_bordersPopover));
    auto* borderGrid = new QGridLayout();
    borderGrid->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        const Corner& border = kBorders[i];
        auto* cell = new QHBoxLayout();
        cell->setSpacing(0);
        m_borders[i] = new kit::Checkbox(m_bordersPopover);
        m_borders[i]->setObjectName(QString::fromLatin1(border.title));
        setTitle(m_borders[i], QString::fromLatin1(border.title));
        // The state always comes from the input: a click only reports what was asked for.
        QObject::connect(m_borders[i], &QAbstractButton::clicked, this, [this, i](bool checked) {
            // The button has already flipped itself when clicked arrives, so this puts the old
            // state back until setInput brings the new one. setChecked does not emit clicked, so
            // the handler is not entered again.
            m_borders[i]->setChecked(!checked);
            sendBorder(i, checked);
        });
        cell->addWidget(m_borders[i]);
        cell->addWidget(iconLabel(m_bordersPopover, "square-dashed-top-solid", border.turn));
        cell->addStretch(1);
        borderGrid->addLayout(cell, border.row, border.column);
    }
    m_bordersPopover->content()->addLayout(borderGrid);

    QObject::connect(cornersTrigger, &QAbstractButton::clicked, m_cornersPopover, [this, cornersTrigger] {
        m_cornersPopover->openBeside(cornersTrigger, kit::Popover::Side::Bottom, kit::Popover::Align::End);
    });
    QObject::connect(bordersTrigger, &QAbstractButton::clicked, m_bordersPopover, [this, bordersTrigger] {
        m_bordersPopover->openBeside(bordersTrigger, kit::Popover::Side::Bottom, kit::Popover::Align::End);
    });
}

void CornersBordersRow::setInput(const PanelInput& input)
{
    // sendCorner and sendBorder work from this kept copy, so it must be refreshed with every input
    // or they would merge into outdated records.
    keepInput(input);
    const Json c = shownValue(input, "corners", kNoCorners).value_or(kNoCorners);
    const std::vector<double> radii = numbers(c, 4, 0);
    // The overall field shows a number only when the four radii agree: 8, 8, 8, 8 shows 8, while
    // 8, 8, 0, 8 shows no number and leaves the detail to the corner fields.
    const bool same = radii[0] == radii[1] && radii[1] == radii[2] && radii[2] == radii[3];
    showNumber(m_radius, same ? std::optional<double>(radii[0]) : std::nullopt);
    for (int i = 0; i < 4; ++i)
        showNumber(m_corners[i], radii[i]);

    const Json f = shownValue(input, "borders", kAllBorders).value_or(kAllBorders);
    // The size check comes before the index because the list may be short. Sides past its end, or
    // all sides when the value is not a list, show as off.
    for (int i = 0; i < 4; ++i)
        m_borders[i]->setChecked(f.is_array() && i < static_cast<int>(f.size()) && f[i] == true);
    // The type is checked before the text is taken, since get would throw on a value that is not a
    // string.
    const auto p = shownValue(input, "borderPosition", Json("center"));
    m_position->setValue(p && p->is_string() ? QString::fromStdString(p->get<std::string>()) : QString());
}

void CornersBordersRow::sendCorner(int corner, double n)
{
    // Each record keeps its own other corners: only the typed one changes.
    std::vector<Json> changes;
    // For corner 1 set to 4, records with 0, 0, 0, 0 and 8, 8, 8, 8 become 0, 4, 0, 0 and 8, 4, 8,
    // 8. The changes are built in the order of the kept input, which is what lets sendEach pair
    // them with their records.
    for (const Json& own : recordValues(keptInput(), "corners", kNoCorners)) {
        std::vector<double> radii = numbers(own, 4, 0);
        radii[corner] = n;
        changes.push_back(Json { { "corners", radii } });
    }
    sendEach(keptInput(), changes);
}

void CornersBordersRow::sendBorder(int side, bool on)
{
    std::vector<Json> changes;
    // Writes a full list of four flags per record, filling gaps with false: a stored list of two
    // true values with side 3 turned on becomes true, true, false, true. A record without borders
    // starts from all on, so turning side 0 off there leaves the other three on.
    for (const Json& own : recordValues(keptInput(), "borders", kAllBorders)) {
        Json flags = Json::array();
        for (int i = 0; i < 4; ++i)
            flags.push_back(
                i == side ? on : own.is_array() && i < static_cast<int>(own.size()) && own[i] == true);
        changes.push_back(Json { { "borders", flags } });
    }
    sendEach(keptInput(), changes);
}

} // namespace brivo::ui
