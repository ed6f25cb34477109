#pragma once

#include "app/ui/kit/Overlay.h"

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace brivo::ui::kit {

class Button;

// A modal dialog: a centred panel (at most 32rem wide from a window width of 640 px,
// 24 px padding) with a header (title, description), a body and a footer.
class Dialog : public Overlay {
    Q_OBJECT
public:
    explicit Dialog(QWidget* window);

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    // Hides the header while it still names the dialog.
    void setHeaderVisible(bool visible);
    void setShowCloseButton(bool show);
    // Fixed panel size; 0 keeps the default (width up to 32rem, height of the content).
    void setContentSize(int width, int height);
    void setMaxContentWidth(int width) { m_maxWidth = width; }
    void setContentPadding(int padding);

    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* footer() const { return m_footer; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    Button* closeButton() const { return m_close; }

protected:
    void placePanel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the panel goes in the overlay for its current content.
    QRect panelGeometry() const;
    // The panel's fixed size for a window area; 0 in either part keeps the default.
    virtual QSize contentSizeFor(const QRect& area) const;

private:
    QWidget* m_header;
    QLabel* m_title;
    QLabel* m_description;
    QVBoxLayout* m_body;
    QHBoxLayout* m_footer;
    Button* m_close;
    int m_width = 0;
    int m_height = 0;
    int m_maxWidth = 512;
};

} // namespace brivo::ui::kit
