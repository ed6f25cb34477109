#pragma once

#include "app/ui/headers/TitleBar.h"

#include <optional>

class QLabel;

namespace brivo::app {
class MenuStore;
}

namespace brivo::ui::kit {
class Input;
}

namespace brivo::ui {

class MenuDropdown;

// The folder the folder view shows, as far as the header needs it.
struct HeaderFolder {
    QString fullPath;
    QString tag; // "search", "recents", "favorites", "drafts", "trash" or empty
    bool operator==(const HeaderFolder&) const = default;
};

// "Search..." with its busy state; Enter runs the search over the workspace.
class SearchBox : public QWidget {
    Q_OBJECT
public:
    // `search` is given the text and a callback to call when the search has ended.
    using Search = std::function<void(const QString& text, std::function<void()> done)>;
    explicit SearchBox(Search search, QWidget* parent = nullptr);

    kit::Input* input() const { return m_input; }
    bool isBusy() const { return m_busy; }

protected:
    // Showing the box is choosing Search: the typing goes into it at once.
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy);

    Search m_search;
    QLabel* m_icon;
    kit::Input* m_input;
    bool m_busy = false;
};

// The title bar while a folder is shown: its title by tag, Empty Trash, New File, Sort By,
// dark mode and the menu. Presses on the title move the window.
class FolderHeader : public TitleBar {
    Q_OBJECT
public:
    struct Hooks {
        // The folder's path below the workspace, as segments.
        std::function<QStringList(const QString& fullPath)> breadcrumb;
        SearchBox::Search search;
        // Asks the user; calls back with true on confirmation.
        std::function<void(const QString& message, const QString& title, std::function<void(bool)>)> confirm;
    };

    FolderHeader(
        const TitleBarContext& context, app::MenuStore* menus, Hooks hooks, QWidget* parent = nullptr);

    void setFolder(const std::optional<HeaderFolder>& folder);
    const std::optional<HeaderFolder>& folder() const { return m_folder; }
    SearchBox* searchBox() const { return m_searchBox; }

private:
    void rebuildTitle();

    Hooks m_hooks;
    std::optional<HeaderFolder> m_folder;
    QWidget* m_title;
    SearchBox* m_searchBox;
    kit::Button* m_emptyTrash;
    QWidget* m_rightRow;
};

} // namespace brivo::ui
