#pragma once

#include <QMenu>

namespace brivo::ui::kit {

// The look and habits the drop-down and context menus share: items with a shortcut text
// at the right end, check items that keep the menu open, labels, separators and submenus.
class MenuPanel : public QMenu {
    Q_OBJECT
public:
    explicit MenuPanel(const char* slot, QWidget* parent = nullptr);

    // `shortcut` is display text only, never a key binding.
    QAction* addItem(const QString& text, const QString& shortcut = {}, const QString& iconName = {},
        bool destructive = false);
    QAction* addCheckItem(const QString& text, bool checked, const QString& shortcut = {});
    QAction* addLabel(const QString& text);
    MenuPanel* addSubmenu(const QString& text);

    // The display text after the tab of an item's text.
    static QString keyLabelOf(const QAction* action);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    const char* m_slot;
    bool m_painting = false;
};

} // namespace brivo::ui::kit
