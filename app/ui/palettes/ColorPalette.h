#pragma once

#include "app/ui/palettes/Palettes.h"

#include <QWidget>
#include <functional>

namespace brivo::ui {

class ColorSwatch;

// Rows of colour swatches, 8 px apart in both directions; a click reports the value.
class ColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit ColorPalette(QWidget* parent = nullptr);

    void setDarkMode(bool dark);
    void setPalette(const ColorRows& rows);
    // The gap between rows and between swatches.
    void setSpacing(int spacing);
    // Called on every swatch as it is made, to size and shape it.
    void setItemStyle(std::function<void(ColorSwatch&)> style);

    QList<ColorSwatch*> swatches() const { return m_swatches; }
    ColorSwatch* swatch(const QString& value) const;

    std::function<void(const QString&)> onClick;

private:
    void rebuild();

    bool m_dark = false;
    ColorRows m_rows;
    int m_spacing = 8;
    std::function<void(ColorSwatch&)> m_itemStyle;
    QList<ColorSwatch*> m_swatches;
};

} // namespace brivo::ui
