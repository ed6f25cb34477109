/*
 * Edits the line type and the markers at both ends, reporting changes through onChange rather than
 * sending them itself. The owner passes the shared values to setShown, which sets the controls.
 * The start picker maps to tailEndType and the end picker to headEndType, both when showing and
 * when sending.
 */
#include "app/ui/properties/LineEndsRow.h"

#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/properties/ArrowheadPicker.h"

#include <QHBoxLayout>

namespace brivo::ui {
namespace {

// Sends on every press, also when already pressed.
kit::Toggle* lineTypeToggle(QWidget* parent, const QString& title, const QString& icon)
{
    // Wired by hand so that the owner of the toggle can assign its own onPressedChange.
    auto* toggle = new kit::Toggle(parent);
    toggle->setSize(QStringLiteral("xs"));
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setObjectName(title);
    toggle->setAccessibleName(title);
    toggle->setIconName(icon);
    toggle->setPressed(false);
    kit::Tooltip::attach(toggle, title, kit::Tooltip::Side::Top);
    return toggle;
}

} // namespace

LineEndsRow::LineEndsRow(QWidget* parent)
    : QWidget(parent)
    , m_straight(lineTypeToggle(this, QStringLiteral("Straight line"), QStringLiteral("StraightLineIcon")))
    , m_curved(lineTypeToggle(this, QStringLiteral("Curved line"), QStringLiteral("CurvedLineIcon")))
    , m_start(new ArrowheadPicker(QStringLiteral("Arrowhead start"), true, this))
    , m_end(new ArrowheadPicker(QStringLiteral("Arrowhead end"), false, this))
{
    setObjectName(QStringLiteral("line-ends-row"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The list type is spelled out because toggles and pickers have different pointer types, from
    // which no common one can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*> { m_straight, m_curved, m_start, m_end })
        line->addWidget(w);
    line->addStretch(1);

    // The new pressed state is ignored: pressing the active type releases its toggle but still
    // sends that type, and the next setShown call sets both toggles again.
    m_straight->onPressedChange = [this](bool) { send({ { "lineType", "straight" } }); };
    m_curved->onPressedChange = [this](bool) { send({ { "lineType", "curve" } }); };
    m_start->onValueChange = [this](const QString& type) { send({ { "tailEndType", type.toStdString() } }); };
    m_end->onValueChange = [this](const QString& type) { send({ { "headEndType", type.toStdString() } }); };
}

void LineEndsRow::setShown(const Shown& shown)
{
    // An empty optional never equals a text, so both toggles are released when the records differ.
    m_straight->setPressed(shown.lineType == "straight");
    m_curved->setPressed(shown.lineType == "curve");
    m_start->setValue(QString::fromStdString(shown.tailEndType.value_or(std::string())));
    m_end->setValue(QString::fromStdString(shown.headEndType.value_or(std::string())));
}

// onChange may be unset, and calling an empty std::function would throw.
void LineEndsRow::send(const Json& change) const
{
    if (onChange)
        onChange(change);
}

} // namespace brivo::ui
