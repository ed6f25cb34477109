#pragma once

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

class QVBoxLayout;

namespace brivo::ui::kit {

class ScrollArea;

// The small parts of a sidebar column. Each carries "slot" and its role in "sidebar".

// A column with 8 px gaps and 8 px padding ("sidebar-header", "sidebar-footer").
class SidebarSection : public QWidget {
    Q_OBJECT
public:
    SidebarSection(const char* slot, const char* role, QWidget* parent = nullptr);
    QVBoxLayout* column() const;
};

QWidget* makeSidebarHeader(QWidget* parent = nullptr);
QWidget* makeSidebarFooter(QWidget* parent = nullptr);

// The scrolling middle of the column.
class SidebarContent : public QWidget {
    Q_OBJECT
public:
    explicit SidebarContent(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    ScrollArea* scrollArea() const { return m_scroll; }

private:
    ScrollArea* m_scroll;
    QVBoxLayout* m_column;
};

// A group: a label, an optional action at its top right and its content.
class SidebarGroup : public QWidget {
    Q_OBJECT
public:
    explicit SidebarGroup(const QString& label = {}, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    // A 20 px button 14 px from the top and 12 px from the right.
    QToolButton* addAction(const QString& iconName, const QString& tooltip);
    QVBoxLayout* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_label;
    QToolButton* m_action = nullptr;
    QVBoxLayout* m_content;
};

// An entry of a sidebar menu: "default"/"outline", sizes "default" (32 px), "sm" (28 px),
// "lg" (48 px); its tooltip shows only while the sidebar is collapsed on a wide window.
class SidebarMenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit SidebarMenuButton(const QString& text = {}, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return property("active").toString() == "true"; }
    void setVariant(const QString& variant);
    void setSize(const QString& size);
    void setIconName(const QString& name);
    void setTooltipText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshIcon();
    void syncTooltip();

    QString m_iconName;
    QString m_tooltip;
};

} // namespace brivo::ui::kit
