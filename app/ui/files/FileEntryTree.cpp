/*
 * Shows nested folder entries as rows that can be selected, expanded, renamed in place and used as
 * drop targets. The tree builds the top rows and each row builds its own sub-rows, while the tree
 * keeps what must outlive a row: the expanded paths, the selected id and the focused id. Rows read
 * that state when built and again in refreshMarks. Mouse, key, focus and drag events of a row's
 * inner widgets all pass through its eventFilter, which reports to the owner through the handlers
 * and changes no entry itself.
 */
#include "app/ui/files/FileEntryTree.h"

#include "app/ui/files/FileDrag.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/theme/Theme.h"
#include "app/workspace/WorkspaceConstants.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brivo::ui {

namespace {

// A style sheet does not look again at dynamic properties when they change, so the widget is
// unpolished and polished to make rules on "selected" or "ring" take effect.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

int FileEntryTree::focusDelayMs = 0;

FileEntryTreeNode::FileEntryTreeNode(
    FileEntryTree& tree, const workspace::FileEntry& entry, int level, QWidget* parent)
    : QWidget(parent)
    , m_tree(tree)
    , m_entry(entry)
    , m_level(level)
{
    setObjectName(QStringLiteral("file-entry-tree-node"));
    setProperty("data-id", entry.fullPath);
    setProperty("data-level", level);
    // A rebuilt row opens as its predecessor with the same path was left; a path the tree has not
    // noted starts collapsed.
    m_collapsed = !tree.wasExpanded(entry.fullPath);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("file-entry-tree-node-item"));
    m_row->setProperty("slot", QStringLiteral("file-entry-tree-node-item"));
    m_row->setAttribute(Qt::WA_StyledBackground);
    m_row->setAttribute(Qt::WA_Hover);
    m_row->setAcceptDrops(true);
    // The row, name area, label and field are plain widgets, so their events are handled by this
    // node's eventFilter.
    m_row->installEventFilter(this);
    auto* rowLayout = new QHBoxLayout(m_row);
    // The indent grows with depth: level 0 gives 8 px, level 2 gives 8 + 2 * 16 = 40 px.
    rowLayout->setContentsMargins(indent(), 8, 8, 8);
    rowLayout->setSpacing(8);
    column->addWidget(m_row);

    m_nameArea = new QWidget(m_row);
    m_nameArea->setObjectName(QStringLiteral("file-entry-tree-node-item-name"));
    m_nameArea->setFixedHeight(16);
    m_nameArea->installEventFilter(this);
    auto* nameLayout = new QHBoxLayout(m_nameArea);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(8);
    m_icon = new QLabel(m_nameArea);
    m_icon->setObjectName(QStringLiteral("file-entry-tree-node-icon"));
    m_icon->setFixedSize(16, 16);
    auto paintIcon = [this] {
        icons::IconOptions options;
        if (isDrafts())
            options.color = currentColors().accentForeground;
        m_icon->setPixmap(
            icons::pixmap(isDrafts() ? "folder-check" : "folder", 16, options, m_icon->devicePixelRatioF()));
        m_icon->setProperty("iconName", isDrafts() ? "folder-check" : "folder");
    };
    paintIcon();
    // The colour is drawn into the pixmap, so a theme change needs a new one. With m_icon as
    // context the connection ends with the label.
    connect(&Theme::instance(), &Theme::changed, m_icon, paintIcon);
    nameLayout->addWidget(m_icon);
    m_name = new QLabel(m_nameArea);
    m_name->setObjectName(QStringLiteral("file-entry-tree-node-label"));
    m_name->setToolTip(entry.name);
    m_name->setMinimumWidth(0);
    // With the Ignored policy the text width does not count in the layout, so a long name cannot
    // force the row wider; the tooltip still has it in full.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setText(entry.name);
    m_name->installEventFilter(this);
    nameLayout->addWidget(m_name, 1);
    m_field = new QLineEdit(m_nameArea);
    m_field->setObjectName(QStringLiteral("file-entry-tree-node-field"));
    m_field->setFrame(false);
    m_field->hide();
    m_field->installEventFilter(this);
    nameLayout->addWidget(m_field, 1);
    rowLayout->addWidget(m_nameArea, 1);

    // For a row without children the expander, the animation and the child list all stay null.
    // Code that uses them has to check first, as setCollapsed does.
    const bool hasChildren = entry.children && !entry.children->empty();
    if (hasChildren) {
        m_expander = new QToolButton(m_row);
        m_expander->setObjectName(QStringLiteral("file-entry-tree-node-expander"));
        m_expander->setAutoRaise(true);
        m_expander->setFixedSize(16, 16);
        m_expander->setIconSize(QSize(16, 16));
        m_expander->setCursor(Qt::PointingHandCursor);
        m_turn = new QVariantAnimation(this);
        m_turn->setDuration(200);
        connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setChevronAngle(value.toDouble()); });
        // The first angle is set directly, so a newly built row does not animate.
        setChevronAngle(m_collapsed ? -90 : 0);
        connect(m_expander, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
        rowLayout->addWidget(m_expander);

        m_childList = new QWidget(this);
        m_childList->setObjectName(QStringLiteral("file-entry-tree-node-children"));
        auto* childColumn = new QVBoxLayout(m_childList);
        childColumn->setContentsMargins(0, 0, 0, 0);
        childColumn->setSpacing(0);
        const auto& children = *entry.children;
        // Sub-rows are made from the last child to the first, so m_children is in display order,
        // the reverse of entry.children.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto* child = new FileEntryTreeNode(tree, *it, level + 1, m_childList);
            childColumn->addWidget(child);
            m_children.push_back(child);
        }
        m_childList->setVisible(!m_collapsed);
        column->addWidget(m_childList);
    }
    // The property is true when the row is collapsed, not when it is open.
    setProperty("data-state", m_collapsed);
    // Must come last, since it restyles m_row and m_name and reads the tree's selection for this
    // path.
    refreshMarks();
}

bool FileEntryTreeNode::isDrafts() const
{
    return m_entry.tag == QLatin1String(workspace::TAG_DRAFTS);
}

// Does nothing on a row without children. The new state is also noted in the tree, because this
// row is deleted when the entries change.
void FileEntryTreeNode::setCollapsed(bool collapsed)
{
    if (!m_childList || collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    setProperty("data-state", collapsed);
    m_tree.noteExpanded(m_entry.fullPath, !collapsed);
    m_childList->setVisible(!collapsed);
    m_turn->stop();
    // The chevron points down at 0 degrees for an open row and is turned to -90 for a collapsed
    // one. The sub-rows show or hide at once; only the chevron takes the 200 ms.
    m_turn->setStartValue(collapsed ? 0.0 : -90.0);
    m_turn->setEndValue(collapsed ? -90.0 : 0.0);
    m_turn->start();
}

void FileEntryTreeNode::setChevronAngle(double degrees)
{
    icons::IconOptions options;
    options.color = currentColors().sidebarForeground;
    options.color.setAlphaF(0.4);
    options.rotation = degrees;
    m_expander->setIcon(icons::icon("chevron-down", options));
    m_expander->setProperty("angle", degrees);
}

// The ring has three causes: tree focus, a running rename, or a drag over the row. While renaming,
// the row drops its selected look, but data-selected on the node still tells the real selection.
void FileEntryTreeNode::refreshMarks()
{
    const bool selected = m_tree.selectedId() == m_entry.fullPath;
    const bool ring = m_tree.focusedId() == m_entry.fullPath || m_editing || m_dropTarget;
    setProperty("data-selected", onOff(selected));
    m_row->setProperty("selected", selected && !m_editing);
    m_row->setProperty("ring", ring);
    repolish(m_row);
    repolish(m_name);
}

void FileEntryTreeNode::startRename()
{
    if (isDrafts() || m_editing)
        return;
    m_field->setText(m_entry.name);
    setEditing(true);
    // Until the timer below has run, a FocusOut on the field must not commit the name, or the edit
    // could close before the user can type.
    m_ignoreBlur = true;
    // Even a delay of 0 waits for the event loop, so the triggering click or menu finishes first.
    // If the row is deleted meanwhile, the call is dropped along with m_field.
    QTimer::singleShot(FileEntryTree::focusDelayMs, m_field, [this] {
        m_ignoreBlur = false;
        if (!m_editing)
            return;
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    });
}

void FileEntryTreeNode::setEditing(bool editing)
{
    m_editing = editing;
    m_name->setVisible(!editing);
    m_field->setVisible(editing);
    refreshMarks();
}

// May be called twice for one edit; the second call finds m_editing false and returns. The text is
// read and editing ended before the handler runs, because hiding the focused field sends a
// FocusOut that leads back here. The label keeps the old name until new entries arrive.
void FileEntryTreeNode::commitName()
{
    if (!m_editing)
        return;
    const QString name = m_field->text();
    setEditing(false);
    if (name != m_entry.name && m_tree.handlers().onNameChange)
        m_tree.handlers().onNameChange(m_entry, name);
}

void FileEntryTreeNode::setDropTarget(bool target)
{
    // DragMove calls this over and over, so an unchanged state returns before the costly
    // restyling.
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    refreshMarks();
}

bool FileEntryTreeNode::eventFilter(QObject* watched, QEvent* event)
{
    const auto& handlers = m_tree.handlers();
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Leaving the field commits; a field that never had the focus commits here.
                QTimer::singleShot(0, m_field, [this] {
                    // clearFocus on a focused field sends FocusOut at once, which commits through
                    // the branch below, and the commitName call after it then does nothing.
                    m_field->clearFocus();
                    commitName();
                });
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Hiding the focused field sends a FocusOut, and this flag makes that one be
                // ignored. The old name is then put back in the field.
                m_ignoreBlur = true;
                setEditing(false);
                m_field->setText(m_entry.name);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Another window or a popup taking the focus for a while leaves the edit open.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            if (m_ignoreBlur)
                m_ignoreBlur = false;
            else
                commitName();
        }
        return false;
    }
    // Either widget can be the one under the mouse, so both are watched. For Drafts the double
    // click is consumed but startRename returns without effect.
    if ((watched == m_nameArea || watched == m_name) && event->type() == QEvent::MouseButtonDblClick) {
        startRename();
        return true;
    }
    if (watched != m_row)
        return false;
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (!handlers.onContextMenu)
            return false;
        handlers.onContextMenu(this, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonPress:
        // Only the left press is consumed; other buttons go on to the default handling.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The release selects, not the press, so moving off the row before letting go cancels the
        // click.
        if (mouse->button() == Qt::LeftButton && m_row->rect().contains(mouse->position().toPoint())) {
            if (handlers.onFileEntrySelect)
                handlers.onFileEntrySelect(m_entry);
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A foreign drag is ignored yet consumed, so the row never gets a ring for it.
        if (!isFileDrag(drag)) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
        setDropTarget(true);
        return true;
    }
    case QEvent::DragLeave:
        setDropTarget(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop is not followed by a DragLeave, so the ring has to be cleared here.
        setDropTarget(false);
        const QStringList paths
            = droppedPaths(drop, handlers.workspaceDir ? handlers.workspaceDir() : QString());
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (handlers.onFileEntryDrop)
            handlers.onFileEntryDrop(m_entry, paths);
        return true;
    }
    default:
        return false;
    }
}

FileEntryTree::FileEntryTree(FileEntryTreeHandlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("file-entry-tree"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// Rebuilds all rows unless the entries are equal to the current ones, in which case the rows stay,
// along with a rename in progress.
void FileEntryTree::setFileEntries(const std::vector<workspace::FileEntry>& entries)
{
    if (entries == m_entries && !m_nodes.empty() == !entries.empty())
        return;
    m_entries = entries;
    // Paths no longer in the tree forget their state, so a folder made again starts collapsed.
    QSet<QString> present;
    std::function<void(const std::vector<workspace::FileEntry>&)> collect
        = [&](const std::vector<workspace::FileEntry>& list) {
              for (const auto& e : list) {
                  present.insert(e.fullPath);
                  if (e.children)
                      collect(*e.children);
              }
          };
    collect(entries);
    // Has to happen before the new rows are made, since their constructors read m_expanded through
    // wasExpanded.
    m_expanded.intersect(present);
    // Only top rows are deleted by hand; their sub-rows are Qt children and go with them.
    for (FileEntryTreeNode* node : m_nodes)
        delete node;
    m_nodes.clear();
    for (const auto& entry : entries) {
        auto* node = new FileEntryTreeNode(*this, entry, 0, this);
        m_column->addWidget(node);
        m_nodes.push_back(node);
    }
}

// The id need not match a row. It is kept, and a row built later with that path shows as selected.
void FileEntryTree::setSelectedId(const std::optional<QString>& id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    forEach([](FileEntryTreeNode* node) { node->refreshMarks(); });
}

void FileEntryTree::setFocusedId(const std::optional<QString>& id)
{
    if (id == m_focusedId)
        return;
    m_focusedId = id;
    forEach([](FileEntryTreeNode* node) { node->refreshMarks(); });
}

// Only records the state for later rebuilds; it does not open or close a row.
void FileEntryTree::noteExpanded(const QString& path, bool expanded)
{
    if (expanded)
        m_expanded.insert(path);
    else
        m_expanded.remove(path);
}

// Visits a row before its sub-rows, collapsed ones included. The walk is a std::function because
// it has to call itself by name.
void FileEntryTree::forEach(const std::function<void(FileEntryTreeNode*)>& visit) const
{
    std::function<void(const std::vector<FileEntryTreeNode*>&)> walk
        = [&](const std::vector<FileEntryTreeNode*>& nodes) {
              for (FileEntryTreeNode* node : nodes) {
                  visit(node);
                  walk(node->childNodes());
              }
          };
    walk(m_nodes);
}

FileEntryTreeNode* FileEntryTree::node(const QString& path) const
{
    FileEntryTreeNode* found = nullptr;
    forEach([&](FileEntryTreeNode* node) {
        // The walk cannot stop early, so this test keeps the first match.
        if (!found && node->id() == path)
            found = node;
    });
    return found;
}

} // namespace brivo::ui
