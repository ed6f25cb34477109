#pragma once

#include "app/ui/kit/Dialog.h"

#include <QLabel>
#include <functional>
#include <string>

class QGridLayout;

namespace brivo::app {
class DialogStore;
}

namespace brivo::ui {

namespace kit {
class ScrollArea;
}

// One key chip: a text, optionally followed by an icon with no gap.
class KeyCap : public QLabel {
    Q_OBJECT
public:
    explicit KeyCap(
        const QString& text = {}, const QString& iconName = {}, int iconSize = 12, QWidget* parent = nullptr);
    void setContent(const QString& text, const QString& iconName = {}, int iconSize = 12);
    QString chipText() const { return m_text; }
    QString iconName() const { return m_icon; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_text;
    QString m_icon;
    int m_iconSize = 12;
    bool m_themeChanged = false;
};

// A read-only list of the shortcuts, in up to three columns by window width.
class KeyboardShortcutsDialog : public kit::Dialog {
    Q_OBJECT
public:
    // `formattedKey` reads the key label of a command (empty when unbound) each time the
    // dialog opens; `formatKeyDescriptor` labels the words "mod", "shift" and "alt" once.
    KeyboardShortcutsDialog(QWidget* window, app::DialogStore& store,
        std::function<QString(const std::string& commandId)> formattedKey,
        std::function<QString(const std::string& descriptor)> formatKeyDescriptor);

    int columnCount() const { return m_columns; }
    // The chips of the row titled `title` (the first such row).
    QList<KeyCap*> chipsOf(const QString& title) const;
    // Group titles in reading order (row by row across the columns).
    QStringList groupOrder() const;
    kit::ScrollArea* scrollArea() const { return m_scroll; }

protected:
    void placePanel() override;

private:
    void refreshKeys();
    void relayout(int windowWidth);

    std::function<QString(const std::string&)> m_formattedKey;
    QString m_mod, m_shift, m_alt;
    kit::ScrollArea* m_scroll;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QList<QWidget*> m_stacks;
    struct Row {
        QString title;
        QList<std::string> commands;
        QList<KeyCap*> chips;
    };
    QList<Row> m_rows;
    int m_columns = 0;
    app::DialogStore& m_store;
};

} // namespace brivo::ui
