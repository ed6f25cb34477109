#pragma once

#include <QScrollArea>

namespace brivo::ui::kit {

// A scroll area with one thin vertical bar that shows only while hovered or scrolling.
class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);

    bool isBarShown() const { return m_barShown; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showBar(bool shown);

    bool m_barShown = false;
    class QTimer* m_hideTimer;
};

} // namespace brivo::ui::kit
