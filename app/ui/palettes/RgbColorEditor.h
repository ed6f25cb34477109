#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace brivo::ui {

// A saturation and brightness area over a hue slider and an opacity slider. It keeps hue
// and saturation apart from the RGB colour, so a grey or black colour keeps the hue the
// user chose.
class RgbColorEditor : public QWidget {
    Q_OBJECT
public:
    explicit RgbColorEditor(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double brightness() const { return m_value; }
    double alpha() const { return m_alpha; }

    // Called with "#rrggbb" (or "#rrggbbaa" below full opacity) on every change the user
    // makes, while dragging too.
    std::function<void(const QString&)> onChange;

    // Set by the parts as the user moves them; each reports through onChange.
    void setHue(double hue);
    void setSaturationValue(double saturation, double value);
    void setAlpha(double alpha);

private:
    void changed();

    double m_hue = 0; // 0..360
    double m_saturation = 0; // 0..1
    double m_value = 0; // 0..1
    double m_alpha = 1; // 0..1
    QWidget* m_area;
    QWidget* m_hueSlider;
    QWidget* m_alphaSlider;
};

} // namespace brivo::ui
