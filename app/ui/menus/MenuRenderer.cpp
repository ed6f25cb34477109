/*
 * Turns a list of menu items into the actions of a panel, and a triggered action back into a
 * command. kindOf sorts each item into a kind, build makes the matching action and stores the
 * item's id, command and arguments on it as dynamic properties, and choose reads them back, so the
 * panel needs no pointer into the model. When a followed store reports a change, refresh first
 * tries to patch the actions already there and redraws the panel only when patch refuses.
 */
#include "app/ui/menus/MenuRenderer.h"

#include "app/core/CommandManager.h"
#include "app/core/menus/MenuStore.h"
#include "app/ui/kit/MenuPanel.h"

#include <QAction>
#include <QTimer>

namespace brivo::ui {

namespace {

enum class Kind { Submenu, Separator, Label, Checkbox, Plain };

// The order of the tests decides. An item with a submenu is a Submenu whatever its type says, and
// a "label" in the Context style falls through to Plain. build and patch both ask here, so they
// sort an item the same way.
Kind kindOf(const app::MenuItem& item, MenuRenderer::Style style)
{
    if (!item.submenu.empty())
        return Kind::Submenu;
    if (item.type == "separator")
        return Kind::Separator;
    if (item.type == "label" && style == MenuRenderer::Style::Dropdown)
        return Kind::Label;
    if (item.type == "checkbox")
        return Kind::Checkbox;
    return Kind::Plain;
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QString shortcutOf(const app::MenuItem& item)
{
    return item.subtext ? qs(*item.subtext) : QString();
}

// In a panel that holds a check item the style puts every label behind a column as wide as
// the mark's box; the paddings leave that column out.
constexpr int kCheckBox = 14;

// The renderer's own sizes over the kit's menu look. Labels start at the item's padding:
// there is no column kept for icons or marks. `inset` holds when the panel's plain items
// are all indented.
QString sizesOf(MenuRenderer::Style style, bool inset, bool checks)
{
    const bool context = style == MenuRenderer::Style::Context;
    const int column = checks ? kCheckBox : 0;
    // With a check item present, an inset Dropdown panel gives 24 - 14 = 10 for plain items and
    // the same 10 for check items, so once the style adds its column back the labels line up at
    // 24.
    const int plainLeft = (context ? (inset ? 20 : 12) : (inset ? 24 : 12)) - column;
    const int checkLeft = (context ? 20 : 24) - column;
    // Each arg() call fills the lowest marker still left, at every place it occurs, so the calls
    // must stay in the order of the numbers; %2 is written twice but takes one call.
    return QStringLiteral("QMenu { padding: 6px; font-size: %1px; }"
                          "QMenu::item { padding: %2px %3px %2px %4px; }"
                          "QMenu::item:non-exclusive { padding-left: %5px; }"
                          "QMenu::indicator { left: %6px; }")
        .arg(context ? 12 : 13)
        .arg(context ? 6 : 4)
        .arg(context ? 8 : 12)
        .arg(plainLeft)
        .arg(checkLeft)
        .arg(context ? 2 : 4);
}

} // namespace

MenuRenderer::MenuRenderer(kit::MenuPanel* panel, Style style, app::CommandManager* commands, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_style(style)
    , m_commands(commands)
{
    connect(panel, &QMenu::triggered, this, &MenuRenderer::choose);
}

std::string MenuRenderer::actionId(const QAction* action)
{
    return action->property("data-id").toString().toStdString();
}

std::string MenuRenderer::actionCommand(const QAction* action)
{
    return action->property("data-command").toString().toStdString();
}

// A missing property and text that does not parse both give an empty object. Exceptions are
// switched off in the parse call, so bad text comes back as a discarded value instead of throwing.
app::Json MenuRenderer::actionArgs(const QAction* action)
{
    const QVariant text = action->property("data-command-args");
    if (!text.isValid())
        return app::Json::object();
    app::Json args = app::Json::parse(text.toString().toStdString(), nullptr, false);
    return args.is_discarded() ? app::Json::object() : args;
}

// Does nothing once the panel has been destroyed, as the guarded pointer is then null. A null list
// leaves the panel empty.
void MenuRenderer::setItems(const app::MenuList* items)
{
    if (!m_panel)
        return;
    m_panel->clear();
    // clear() does not delete submenus, because a submenu's action belongs to the submenu itself;
    // without this loop they would pile up under the panel with every redraw. deleteLater keeps
    // one that is still handling an event alive until control is back in the event loop.
    for (QMenu* sub : m_panel->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    if (items)
        build(m_panel, *items);
}

// Only the name is kept, and refresh looks the list up again on each change, so no pointer to a
// list is held between changes.
void MenuRenderer::follow(app::MenuStore* store, const std::string& name)
{
    m_store = store;
    m_name = name;
    connect(store, &app::MenuStore::changed, this, &MenuRenderer::refresh);
    setItems(store->menu(name));
}

void MenuRenderer::refresh()
{
    if (!m_store || !m_panel)
        return;
    const app::MenuList* items = m_store->menu(m_name);
    // A menu that is gone from the store empties the panel. patch may have altered some actions
    // before it returns false, which does no harm because setItems then replaces them all.
    if (!items || !patch(m_panel, *items))
        setItems(items);
}

// Runs over the items twice: the style sheet depends on the whole panel, so its inset and check
// flags are gathered before any action is made. A submenu goes through the same two passes with
// flags of its own.
void MenuRenderer::build(kit::MenuPanel* panel, const app::MenuList& items)
{
    bool inset = false;
    bool plain = false;
    bool checks = false;
    for (const app::MenuItem& item : items) {
        const Kind kind = kindOf(item, m_style);
        checks = checks || kind == Kind::Checkbox;
        if (kind == Kind::Plain) {
            // The first plain item sets the flag and later ones can only clear it, so inset values
            // of true, false, true end as false. Other kinds do not count, and a panel with no
            // plain item is not inset.
            inset = plain ? inset && item.inset : item.inset;
            plain = true;
        }
    }
    panel->setStyleSheet(sizesOf(m_style, inset, checks));
    for (const app::MenuItem& item : items) {
        QAction* action = nullptr;
        switch (kindOf(item, m_style)) {
        case Kind::Submenu: {
            // Nested choices also reach the top panel's triggered signal, so only it is connected.
            kit::MenuPanel* sub = panel->addSubmenu(qs(item.label));
            build(sub, item.submenu);
            action = sub->menuAction();
            break;
        }
        case Kind::Separator:
            action = panel->addSeparator();
            break;
        case Kind::Label:
            action = panel->addLabel(qs(item.label));
            break;
        case Kind::Checkbox:
            action = panel->addCheckItem(qs(item.label), item.checked, shortcutOf(item));
            break;
        case Kind::Plain: {
            // An item with a subtext shows that text and gets no icon, even when it is external.
            const bool externalIcon = m_style == Style::Dropdown && item.external && !item.subtext;
            action = panel->addItem(
                qs(item.label), shortcutOf(item), externalIcon ? QStringLiteral("external-link") : QString());
            break;
        }
        }
        // Separators and labels get an id too, since patch compares ids at every position.
        action->setProperty("data-id", qs(item.id));
        action->setProperty("data-command", qs(item.command));
        // Null and empty arguments are left out because actionArgs already answers a missing
        // property with an empty object.
        if (!item.commandArgs.is_null() && !(item.commandArgs.is_object() && item.commandArgs.empty()))
            action->setProperty("data-command-args", qs(item.commandArgs.dump()));
        action->setProperty("inset", item.inset);
        const Kind kind = kindOf(item, m_style);
        if (kind == Kind::Checkbox || kind == Kind::Plain)
            action->setEnabled(item.enabled);
    }
}

// Matches items to actions by position: the count, the ids in order and the check state of each
// kind must agree, and submenus are compared the same way. A moved, added or removed item
// therefore leads to a redraw.
bool MenuRenderer::patch(kit::MenuPanel* panel, const app::MenuList& items)
{
    const QList<QAction*> actions = panel->actions();
    if (actions.size() != qsizetype(items.size()))
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        const app::MenuItem& item = items[i];
        QAction* action = actions[qsizetype(i)];
        if (actionId(action) != item.id)
            return false;
        const Kind kind = kindOf(item, m_style);
        if (kind == Kind::Submenu) {
            // The cast gives null for an action that has no menu, so an item that has since gained
            // a submenu is refused.
            auto* sub = qobject_cast<kit::MenuPanel*>(action->menu());
            if (!sub || !patch(sub, item.submenu))
                return false;
            continue;
        }
        if ((kind == Kind::Checkbox) != action->isCheckable())
            return false;
        if (kind == Kind::Checkbox || kind == Kind::Plain) {
            action->setEnabled(item.enabled);
            // setChecked does not emit triggered, so a state coming from the store does not run
            // the item's command.
            if (kind == Kind::Checkbox)
                action->setChecked(item.checked);
            const QString sc = shortcutOf(item);
            // QMenu draws what follows a tab in its shortcut column.
            action->setText(sc.isEmpty() ? qs(item.label) : qs(item.label) + '\t' + sc);
        }
    }
    return true;
}

void MenuRenderer::choose(QAction* action)
{
    if (!action || action->menu() || action->isSeparator())
        return;
    // The values are copied out first, so an onClick that redraws the panel may delete the action
    // without affecting them.
    const std::string id = actionId(action);
    const std::string command = actionCommand(action);
    const app::Json args = actionArgs(action);
    // A set onClick takes the choice over entirely, even for an item with an empty command.
    if (onClick) {
        onClick(id, command, args);
        return;
    }
    if (command.empty() || !m_commands)
        return;
    // The command runs from the event loop, after the menu has finished handling the choice. With
    // this as the context it is dropped if the renderer is destroyed first; the command manager
    // has to live until then.
    app::CommandManager* commands = m_commands;
    QTimer::singleShot(0, this, [commands, command, args] { commands->execute(command, args); });
}

} // namespace brivo::ui
