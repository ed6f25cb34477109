#pragma once

#include <QWidget>

class QHBoxLayout;

namespace brivo::ui::kit {

// A row of navigation items separated by chevrons, in 14 px muted text.
class Breadcrumb : public QWidget {
    Q_OBJECT
public:
    explicit Breadcrumb(QWidget* parent = nullptr);

    // Adds `item` (owned) after a separator when the list is not empty.
    void addItem(QWidget* item);
    void clear();
    int count() const { return m_count; }

private:
    QHBoxLayout* m_list;
    int m_count = 0;
};

} // namespace brivo::ui::kit
