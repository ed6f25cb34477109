#pragma once

#include "app/ui/headers/EditorHeader.h"
#include "app/ui/headers/FolderHeader.h"

#include <QWidget>
#include <functional>
#include <optional>

class QStackedWidget;

namespace brivo::ui::kit {
class Sidebar;
class SidebarProvider;
} // namespace brivo::ui::kit

namespace brivo::ui {

// The whole window: the sidebar beside the inset, whose 48 px header holds the editor or
// the folder header and whose content holds the editor pane or the file grid. Both views
// stay alive; only one is shown.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    enum class View { Editor, Folder };

    struct Parts {
        TitleBarContext titleBar;
        app::EditorStore* editorStore = nullptr;
        app::MenuStore* menus = nullptr;
        EditorHeader::Hooks editorHooks;
        FolderHeader::Hooks folderHooks;
        // Fills the sidebar's column (built inside the provider).
        std::function<void(kit::Sidebar& sidebar)> buildSidebar;
        // Build the two views inside the content area; an empty view when not given. Built in
        // place, the views are styled once, for where they are.
        std::function<QWidget*(QWidget* parent)> editorPane;
        std::function<QWidget*(QWidget* parent)> fileGrid;
        // Sizes the editor to its area; run after every size change of the content.
        std::function<void()> refit;
        std::function<void(const std::string& name, const std::string& value, int maxAge)> writeCookie;
    };

    explicit AppRoot(Parts parts, QWidget* parent = nullptr);

    void setView(View view);
    View view() const { return m_view; }
    void setFolder(const std::optional<HeaderFolder>& folder);

    EditorHeader* editorHeader() const { return m_editorHeader; }
    FolderHeader* folderHeader() const { return m_folderHeader; }
    QStackedWidget* content() const { return m_content; }
    kit::SidebarProvider* sidebarProvider() const { return m_provider; }
    kit::Sidebar* sidebar() const { return m_sidebar; }

    // Follows the sidebar setting: the provider and the narrow sheet open as it says.
    void syncSidebar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefit();

    Parts m_parts;
    View m_view = View::Editor;
    bool m_refitPending = false;
    kit::SidebarProvider* m_provider = nullptr;
    kit::Sidebar* m_sidebar = nullptr;
    EditorHeader* m_editorHeader;
    FolderHeader* m_folderHeader;
    QStackedWidget* m_headers;
    QStackedWidget* m_content;
};

} // namespace brivo::ui
