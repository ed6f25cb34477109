#pragma once

#include "app/ui/files/FilesContext.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

class QDrag;
class QLabel;

namespace brivo::ui::kit {
class ContextMenu;
}

namespace brivo::ui {

class FileCard;
class InfiniteScrollArea;
class ThumbnailLoader;

// The documents of the current folder as cards, 50 more each time the end comes into
// view. Cards are selected by a press (Shift adds), dragged onto a folder of the tree, and
// opened, renamed, duplicated and trashed (restored or deleted in the trash) from the menu.
class FileGrid : public QWidget {
    Q_OBJECT
public:
    explicit FileGrid(FilesContext context, QWidget* parent = nullptr);
    ~FileGrid() override;

    // Columns of the grid for a window this wide.
    static int columnsForWidth(int windowWidth);
    int columns() const { return m_columns; }

    InfiniteScrollArea* scrollArea() const { return m_scroll; }
    QLabel* emptyLabel() const { return m_empty; }
    kit::ContextMenu* menu() const { return m_menu; }
    ThumbnailLoader& thumbnails() const { return *m_thumbnails; }
    // The cards shown, in order.
    const std::vector<FileCard*>& cards() const { return m_order; }
    FileCard* card(const QString& path) const { return m_cards.value(path); }
    const QStringList& selection() const { return m_selection; }
    bool isTrashMode() const;

    // Runs a drag to its end; QDrag::exec by default. Tests hand in their own.
    std::function<void(QDrag* drag)> runDrag;
    // The clock of the cards' time phrases; the system's by default.
    std::function<QDateTime()> now;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The menu's area is the whole grid, the empty space around the cards included.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    void relayout();
    void markNearView();
    void select(FileCard* card, Qt::KeyboardModifiers modifiers);
    void setSelection(QStringList paths);
    void startDrag(FileCard* card);
    void openMenu(FileCard* card, Qt::KeyboardModifiers modifiers, const QPoint& globalPos);
    void refreshFavorites();
    void run(const std::string& id, const nlohmann::ordered_json& args, const QString& failure,
        std::function<void(const nlohmann::ordered_json&)> then = {});
    FileCard* cardAt(QWidget* widget) const;

    FilesContext m_context;
    ThumbnailLoader* m_thumbnails;
    InfiniteScrollArea* m_scroll;
    QLabel* m_empty;
    kit::ContextMenu* m_menu;
    QHash<QString, FileCard*> m_cards;
    std::vector<FileCard*> m_order;
    QStringList m_selection;
    int m_columns = 1;
    bool m_dark = false;
};

} // namespace brivo::ui
