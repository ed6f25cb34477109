/*
 * Builds a grid of swatches from rows of colour values, one horizontal layout per row inside a
 * vertical one. New rows, spacing or item style delete every swatch and build them again, so a
 * swatch pointer holds only until the next such call. Dark mode is set on the existing swatches
 * and remembered for later ones.
 */
#include "app/ui/palettes/ColorPalette.h"

#include "app/ui/palettes/ColorSwatch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {

ColorPalette::ColorPalette(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("color-palette"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_spacing);
    // Makes the widget take the layout's size, so it follows the grid after each rebuild.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void ColorPalette::setDarkMode(bool dark)
{
    m_dark = dark;
    for (ColorSwatch* s : m_swatches)
        s->setDarkMode(dark);
}

void ColorPalette::setPalette(const ColorRows& rows)
{
    m_rows = rows;
    rebuild();
}

void ColorPalette::setSpacing(int spacing)
{
    m_spacing = spacing;
    rebuild();
}

void ColorPalette::setItemStyle(std::function<void(ColorSwatch&)> style)
{
    m_itemStyle = std::move(style);
    rebuild();
}

// The first match in row order wins when a value occurs twice; an unknown value gives null.
ColorSwatch* ColorPalette::swatch(const QString& value) const
{
    for (ColorSwatch* s : m_swatches)
        if (s->value() == value)
            return s;
    return nullptr;
}

void ColorPalette::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* cell = row->takeAt(0)) {
                // Deleting a layout item does not delete its widget, so each swatch is deleted by
                // hand.
                delete cell->widget();
                delete cell;
            }
        }
        delete item;
    }
    m_swatches.clear();
    column->setSpacing(m_spacing);
    for (const auto& values : m_rows) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(m_spacing);
        for (const QString& value : values) {
            auto* s = new ColorSwatch(this);
            s->setDarkMode(m_dark);
            s->setValue(value);
            // Runs after the mode and value are set, so the style can depend on them.
            if (m_itemStyle)
                m_itemStyle(*s);
            // onClick is looked up at the time of the click, so it may be set after the swatches
            // are made.
            s->onClick = [this](const QString& v) {
                if (onClick)
                    onClick(v);
            };
            row->addWidget(s);
            m_swatches.append(s);
        }
        column->addLayout(row);
    }
}

} // namespace brivo::ui
