#pragma once

#include <QLabel>

namespace brivo::ui::kit {

// 14 px medium text naming a control; `setBuddy` binds it to the control it names, so a
// click on the label acts on the control as a label element does.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& text = {}, QWidget* parent = nullptr);

    void setFor(QWidget* control);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace brivo::ui::kit
