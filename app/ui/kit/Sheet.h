#pragma once

#include "app/ui/kit/Overlay.h"

class QLabel;
class QVBoxLayout;

namespace brivo::ui::kit {

class Button;

// A modal panel along one edge of the window: "left"/"right" full height, three
// quarters of the width and at most 24rem from 640 px (or a fixed width); "top"/"bottom"
// full width.
class Sheet : public Overlay {
    Q_OBJECT
public:
    explicit Sheet(QWidget* window, const QString& side = QStringLiteral("right"));

    QString side() const { return m_side; }
    void setSide(const QString& side);
    void setFixedContentWidth(int width);
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setHeaderVisible(bool visible);
    void setShowCloseButton(bool show);

    QVBoxLayout* body() const { return m_body; }
    Button* closeButton() const { return m_close; }

protected:
    void placePanel() override;

private:
    QString m_side;
    int m_fixedWidth = 0;
    QWidget* m_header;
    QLabel* m_title;
    QLabel* m_description;
    QVBoxLayout* m_body;
    Button* m_close;
};

} // namespace brivo::ui::kit
