#pragma once

#include <QWidget>
#include <functional>

namespace brivo::ui::kit {
class Button;
class Popover;
} // namespace brivo::ui::kit

namespace brivo::ui {

// A 28 px trigger showing the current line end ("flat" while none) that opens a grid of
// the 21 line ends, five to a row. A choice closes the grid and is reported; the current
// value is not marked. Rotated, every drawing points to the start of the line.
class ArrowheadPicker : public QWidget {
    Q_OBJECT
public:
    explicit ArrowheadPicker(const QString& title, bool rotate = false, QWidget* parent = nullptr);

    // A line-end type, or empty for none (mixed or missing).
    void setValue(const QString& type);
    QString value() const { return m_value; }
    bool isRotated() const { return m_rotate; }

    std::function<void(const QString&)> onValueChange;

    kit::Button* trigger() const { return m_trigger; }
    kit::Popover* popover() const { return m_popover; }

private:
    QString m_value;
    bool m_rotate;
    kit::Button* m_trigger;
    kit::Popover* m_popover;
};

} // namespace brivo::ui
