#pragma once

#include <QFrame>

namespace brivo::ui::kit {

// A 1 px line in the border colour that never shrinks.
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    Qt::Orientation orientation() const { return m_orientation; }

private:
    Qt::Orientation m_orientation;
};

} // namespace brivo::ui::kit
