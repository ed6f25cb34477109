#pragma once

#include <QWidget>

namespace brivo::ui {

// The look of the boxes that float over the canvas (toolbar, properties panel): the
// background colour (the sidebar colour in dark mode), a 1 px border, large rounded
// corners and a light shadow inside the widget's bottom edge.
class FloatingSurface : public QWidget {
    Q_OBJECT
public:
    explicit FloatingSurface(QWidget* parent = nullptr);

    // Room the shadow takes below the box.
    static constexpr int shadow = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brivo::ui
