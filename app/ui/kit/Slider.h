#pragma once

#include <QWidget>
#include <functional>
#include <variant>
#include <vector>

namespace brivo::ui::kit {

// A value as callers give it: none, a plain number or a list of numbers.
using SliderValue = std::variant<std::monostate, double, std::vector<double>>;

// A 4 px bar with one thumb per value. A list value gives its own count of thumbs,
// else a list default value, else the pair (min, max).
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    void setRange(double min, double max);
    void setStep(double step) { m_step = step; }
    void setValue(const SliderValue& value);
    void setDefaultValue(const SliderValue& value);
    void setOrientation(Qt::Orientation orientation);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    std::vector<double> values() const { return m_values; }
    int thumbCount() const { return static_cast<int>(m_values.size()); }
    // Where thumb `index` is drawn, in widget coordinates.
    QPointF thumbCenter(int index) const;

    std::function<void(const std::vector<double>&)> onValueChange;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void resolve();
    double valueAt(const QPointF& pos) const;
    double snap(double value) const;
    void moveThumb(int index, double value);
    double fraction(double value) const;

    double m_min = 0;
    double m_max = 100;
    double m_step = 1;
    SliderValue m_value;
    SliderValue m_default;
    std::vector<double> m_values;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_active = -1;
    int m_focusThumb = 0;
    bool m_hover = false;
};

} // namespace brivo::ui::kit
