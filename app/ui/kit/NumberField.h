#pragma once

#include <QLineEdit>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace brivo::ui::kit {

// A 28 px number input with its own text. Enter or leaving the field commits the number
// read from the start of the text, limited to the bounds, when it differs from the value;
// anything else puts the value back. Up and Down step the text without committing.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    void setMinValue(std::optional<double> min) { m_min = min; }
    void setMaxValue(std::optional<double> max) { m_max = max; }
    void setStep(double step) { m_step = step; }
    void setLabel(const QString& label);
    void setUnit(const QString& unit);
    // Preset values offered by a drop-down at the right end.
    void setSelectValues(const std::vector<double>& values);
    std::vector<double> selectValues() const { return m_presets; }
    // Picks a preset as the drop-down does: committed at once, unlimited.
    void choosePreset(double value);

    std::optional<double> limit(std::optional<double> number) const;
    // The number as JavaScript writes it ("12.5", "100").
    static QString numberText(double value);

    QLabel* labelWidget() const { return m_label; }
    QToolButton* presetsButton() const { return m_presetsButton; }
    QLabel* unitWidget() const { return m_unit; }

    // Unset: the field never commits.
    std::function<void(double)> onChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void commit();
    void showValue();
    void layoutParts();
    void updateTrailing();

    std::optional<double> m_value;
    std::optional<double> m_min;
    std::optional<double> m_max;
    double m_step = 1;
    std::vector<double> m_presets;
    QLabel* m_label = nullptr;
    QLabel* m_unit = nullptr;
    QToolButton* m_presetsButton = nullptr;
};

} // namespace brivo::ui::kit
