#pragma once

#include "app/workspace/FileEntry.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace brivo::ui {

class FileEntryTree;
class FileEntryTreeNode;

// What a row reports: a click, dragged documents dropped on it, a name committed in place.
struct FileEntryTreeHandlers {
    std::function<void(const workspace::FileEntry&)> onFileEntrySelect;
    std::function<void(const workspace::FileEntry&, const QStringList& paths)> onFileEntryDrop;
    std::function<void(const workspace::FileEntry&, const QString& name)> onNameChange;
    // A right click on the row.
    std::function<void(FileEntryTreeNode*, const QPoint& globalPos)> onContextMenu;
    // The workspace the dropped paths must lie in.
    std::function<QString()> workspaceDir;
};

// One folder row with its sub-rows (children in reverse order, collapsed at first).
class FileEntryTreeNode : public QWidget {
    Q_OBJECT
public:
    static constexpr int levelIndent = 16;
    static constexpr int defaultIndent = 8;

    FileEntryTreeNode(FileEntryTree& tree, const workspace::FileEntry& entry, int level, QWidget* parent);

    QString id() const { return m_entry.fullPath; }
    const workspace::FileEntry& fileEntry() const { return m_entry; }
    int level() const { return m_level; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool isEditing() const { return m_editing; }
    bool isDropTarget() const { return m_dropTarget; }
    bool isDrafts() const;
    // Starts the in-place rename (nothing for Drafts), as a double click on the name does.
    void startRename();

    QWidget* row() const { return m_row; }
    QWidget* nameArea() const { return m_nameArea; }
    QLabel* nameLabel() const { return m_name; }
    QLineEdit* nameField() const { return m_field; }
    QToolButton* expander() const { return m_expander; }
    QLabel* icon() const { return m_icon; }
    const std::vector<FileEntryTreeNode*>& childNodes() const { return m_children; }
    // The row's left padding, px.
    int indent() const { return defaultIndent + m_level * levelIndent; }

    // Shows the tree's selection and focus.
    void refreshMarks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(bool editing);
    void commitName();
    void setDropTarget(bool target);
    void setChevronAngle(double degrees);

    FileEntryTree& m_tree;
    workspace::FileEntry m_entry;
    int m_level;
    bool m_collapsed = true;
    bool m_editing = false;
    bool m_dropTarget = false;
    bool m_ignoreBlur = false;
    QWidget* m_row = nullptr;
    QWidget* m_nameArea = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLineEdit* m_field = nullptr;
    QToolButton* m_expander = nullptr;
    QVariantAnimation* m_turn = nullptr;
    QWidget* m_childList = nullptr;
    std::vector<FileEntryTreeNode*> m_children;
};

// The top-level rows. Rows are keyed by path: entries read again keep the collapsed state
// of rows whose path is unchanged.
class FileEntryTree : public QWidget {
    Q_OBJECT
public:
    explicit FileEntryTree(FileEntryTreeHandlers handlers, QWidget* parent = nullptr);

    void setFileEntries(const std::vector<workspace::FileEntry>& entries);
    void setSelectedId(const std::optional<QString>& id);
    void setFocusedId(const std::optional<QString>& id);
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    const std::optional<QString>& focusedId() const { return m_focusedId; }

    const std::vector<FileEntryTreeNode*>& nodes() const { return m_nodes; }
    // The row of `path` at any depth, or nullptr.
    FileEntryTreeNode* node(const QString& path) const;

    const FileEntryTreeHandlers& handlers() const { return m_handlers; }
    bool wasExpanded(const QString& path) const { return m_expanded.contains(path); }
    void noteExpanded(const QString& path, bool expanded);

    // The pause before the rename field takes the focus; 0 as the rows are built.
    static int focusDelayMs;

private:
    void forEach(const std::function<void(FileEntryTreeNode*)>& visit) const;

    FileEntryTreeHandlers m_handlers;
    QVBoxLayout* m_column = nullptr;
    std::vector<workspace::FileEntry> m_entries;
    std::vector<FileEntryTreeNode*> m_nodes;
    QSet<QString> m_expanded;
    std::optional<QString> m_selectedId;
    std::optional<QString> m_focusedId;
};

} // namespace brivo::ui
