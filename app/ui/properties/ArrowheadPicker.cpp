/*
 * Shows the current line end on a button and opens a popover grid to choose another. The
 * constructor builds one button per entry of the line-end table; a click closes the popover and
 * passes the type to onValueChange. The picker does not store the choice itself: the owner has to
 * call setValue for the value and the trigger's drawing to change, and setValue reports nothing
 * back.
 */
#include "app/ui/properties/ArrowheadPicker.h"

#include "app/ui/helpers/Helpers.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/properties/ArrowheadIcon.h"
#include "engine/model/shapes/ShapeTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {
namespace {

kit::Button* ghostIconButton(QWidget* parent, const QString& title)
{
    auto* button = new kit::Button(QString(), parent);
    button->setVariant(QStringLiteral("ghost"));
    button->setSize(QStringLiteral("icon-xs"));
    // The button takes no focus, so a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(title);
    button->setIconSize(QSize(16, 16));
    button->setAccessibleName(title);
    kit::Tooltip::attach(button, title, kit::Tooltip::Side::Top);
    return button;
}

} // namespace

ArrowheadPicker::ArrowheadPicker(const QString& title, bool rotate, QWidget* parent)
    : QWidget(parent)
    , m_rotate(rotate)
    , m_trigger(ghostIconButton(this, title))
    , m_popover(new kit::Popover(this))
{
    setObjectName(title);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_trigger);
    m_trigger->setIconName(ArrowheadIcon::iconName(QString()), ArrowheadIcon::iconOptions(rotate));

    // Zero and Qt's maximum lift the width limits, so the grid can decide the width.
    m_popover->setMinimumWidth(0);
    m_popover->setMaximumWidth(QWIDGETSIZE_MAX);
    m_popover->content()->setContentsMargins(8, 8, 8, 8);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const auto& types = ShapeTables::lineEndType();
    for (int i = 0; i < int(types.size()); ++i) {
        const QString type = QString::fromStdString(types[i]);
        auto* button = ghostIconButton(m_popover, QString::fromStdString(kebabToTitleCase(types[i])));
        button->setProperty("value", type);
        button->setIconName(ArrowheadIcon::iconName(type), ArrowheadIcon::iconOptions(rotate));
        connect(button, &QPushButton::clicked, this, [this, type] {
            // The popover is told to close before the handler runs, whatever the handler does
            // next.
            m_popover->close();
            if (onValueChange)
                onValueChange(type);
        });
        // Five to a row: index 7 goes to row 1, column 2, counted from 0.
        grid->addWidget(button, i / 5, i % 5);
    }
    m_popover->content()->addLayout(grid);
    // Opened by hand: attaching would restyle the trigger as a plain popover trigger.
    connect(m_trigger, &QPushButton::clicked, this, [this] {
        if (!m_popover->isOpen())
            m_popover->openBeside(m_trigger, kit::Popover::Side::Bottom, kit::Popover::Align::Center, 4);
    });
}

void ArrowheadPicker::setValue(const QString& type)
{
    if (type == m_value)
        return;
    m_value = type;
    // The options are passed again so that the new drawing keeps the picker's direction.
    m_trigger->setIconName(ArrowheadIcon::iconName(type), ArrowheadIcon::iconOptions(m_rotate));
}

} // namespace brivo::ui
