/*
 * Builds menus out of Qt objects, piece by piece. create makes one menu, action or separator and
 * answers its handle, append puts existing handles into a menu, and setAsAppMenu shows a menu's
 * entries in the menu bar. Items must therefore exist before the menu that lists them. The handles
 * own the Qt objects and menus only refer to them, so closing an item's handle also takes it out
 * of the menus that show it. Choosing a MenuItem sends its id to a channel; a predefined item acts
 * on the focused widget.
 */
#include "host/services/MenuService.h"

#include "host/services/Channels.h"
#include "host/services/ResourceHandles.h"
#include "host/services/ServiceSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace brivo::host {

namespace {
// One menu object behind a handle: a menu (or submenu) or an action.
class MenuResource : public HostResource {
public:
    std::string id;
    // QPointer turns null when Qt deletes the object elsewhere, so the destructor cannot delete it
    // a second time.
    QPointer<QMenu> menu;
    QPointer<QAction> action;
    // A separator has no Qt object of its own; append asks the receiving menu to make one.
    bool isSeparator = false;
    ~MenuResource() override
    {
        delete menu.data();
        delete action.data();
    }
};

// A predefined edit item acts on whatever has the keyboard focus.
void runEditAction(const QString& item)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    // Slot names start with a small letter: "Undo" becomes "undo", but lowering "SelectAll" would
    // give "selectall", hence the special case.
    const QByteArray slot = item == "SelectAll" ? QByteArray("selectAll") : item.toLower().toLatin1();
    // Returns false when the widget has no such slot; only then is the item's shortcut sent as key
    // events.
    if (QMetaObject::invokeMethod(focus, slot.constData()))
        return;
    static const std::map<QString, QKeySequence::StandardKey> keys = { { "Undo", QKeySequence::Undo },
        { "Redo", QKeySequence::Redo }, { "Cut", QKeySequence::Cut }, { "Copy", QKeySequence::Copy },
        { "Paste", QKeySequence::Paste }, { "SelectAll", QKeySequence::SelectAll } };
    auto it = keys.find(item);
    if (it == keys.end())
        return;
    // A standard key can stand for several key combinations on a platform; the first is used.
    const QKeyCombination combo = QKeySequence(it->second)[0];
    // The event queue takes ownership of posted events, so they must come from new and must not be
    // deleted here.
    QCoreApplication::postEvent(
        focus, new QKeyEvent(QEvent::KeyPress, combo.key(), combo.keyboardModifiers()));
    QCoreApplication::postEvent(
        focus, new QKeyEvent(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers()));
}
} // namespace

struct MenuService::Private {
    // Empty until set_as_app_menu is called; destroying the bar takes the application menu away
    // with it.
    std::unique_ptr<QMenuBar> bar;
    int nextId = 1;

    std::shared_ptr<MenuResource> resource(const Json& value)
    {
        // Accepts 5 as well as {"rid": 5}. A value with neither becomes -1 and is reported as an
        // unknown handle.
        int rid = value.is_number_integer() ? value.get<int>() : int(numberArg(value, "rid").value_or(-1));
        auto found = ResourceHandles::get<MenuResource>(rid);
        if (!found)
            throw CommandError("no menu item with handle " + std::to_string(rid));
        return found;
    }

    void append(MenuResource& parent, const Json& items)
    {
        if (!parent.menu)
            throw CommandError("only a menu or submenu holds items");
        if (!items.is_array())
            return;
        for (const Json& item : items) {
            // An item may also be the [handle, id] pair that create answers; its first element is
            // used. Items are added one at a time, so those before an unknown handle stay in the
            // menu when it throws.
            auto child = resource(item.is_array() && !item.empty() ? item[0] : item);
            if (child->isSeparator)
                parent.menu->addSeparator();
            else if (child->menu)
                parent.menu->addMenu(child->menu);
            else if (child->action)
                parent.menu->addAction(child->action);
        }
    }

    Json create(const Json& args)
    {
        const std::string kind = requireString(args, "kind");
        const Json options = optionsArg(args);
        auto made = std::make_shared<MenuResource>();
        // value_or gets its argument ready even when an id was given, so the counter rises for
        // every item. If the first item has its own id and the second has none, the second becomes
        // "brivo-menu-2".
        made->id = stringArg(options, "id").value_or("brivo-menu-" + std::to_string(nextId++));
        const QString text = toQString(stringArg(options, "text").value_or(""));
        const bool enabled = boolArg(options, "enabled", true);
        if (kind == "Menu" || kind == "Submenu") {
            made->menu = new QMenu(text);
            made->menu->setEnabled(enabled);
            append(*made, objectMember(options, "items"));
        } else if (kind == "MenuItem") {
            made->action = new QAction(text);
            made->action->setEnabled(enabled);
            if (auto accel = stringArg(options, "accelerator")) {
                // Qt's "Ctrl" means the Command key on macOS, so "CmdOrCtrl+S" becomes "Ctrl+S"
                // and is shown as Command+S.
                QString keys
                    = toQString(*accel).replace("CmdOrCtrl", "Ctrl").replace("CommandOrControl", "Ctrl");
                made->action->setShortcut(QKeySequence(keys));
            }
            auto channel = Channels::idFromArgs(args, "handler");
            // The lambda takes a copy of the id and not `made`: the action would otherwise keep
            // its own owner alive, and neither would ever be freed.
            const std::string id = made->id;
            if (channel) {
                QObject::connect(made->action, &QAction::triggered, [channel, id] {
                    Channels::send(*channel, Json { { "id", id } });
                });
            }
        } else if (kind == "Predefined") {
            const Json& item = objectMember(options, "item");
            // An item that is not a string gives an empty name, which is not in the table and so
            // ends in the error below.
            const QString which = item.is_string() ? toQString(item.get<std::string>()) : QString();
            if (which == "Separator") {
                made->isSeparator = true;
            } else {
                static const std::map<QString, std::pair<const char*, QKeySequence::StandardKey>> known
                    = { { "Undo", { "Undo", QKeySequence::Undo } },
                          { "Redo", { "Redo", QKeySequence::Redo } }, { "Cut", { "Cut", QKeySequence::Cut } },
                          { "Copy", { "Copy", QKeySequence::Copy } },
                          { "Paste", { "Paste", QKeySequence::Paste } },
                          { "SelectAll", { "Select All", QKeySequence::SelectAll } } };
                auto it = known.find(which);
                if (it == known.end())
                    throw CommandError("unknown predefined menu item " + item.dump());
                made->action = new QAction(text.isEmpty() ? QString(it->second.first) : text);
                made->action->setShortcut(QKeySequence(it->second.second));
                QObject::connect(made->action, &QAction::triggered, [which] { runEditAction(which); });
            }
        } else {
            throw CommandError("unknown menu item kind \"" + kind + "\"");
        }
        // Stored only once everything has worked; a throw above destroys `made` and the Qt object
        // with it.
        int rid = ResourceHandles::add(made);
        return Json::array({ rid, made->id });
    }

    Json setAsAppMenu(const Json& args)
    {
        auto menu = resource(objectMember(args, "rid"));
        if (!menu->menu)
            throw CommandError("only a menu can be the application menu");
        // On macOS a menu bar without a parent serves the whole application. Setting another menu
        // replaces the earlier bar.
        bar = std::make_unique<QMenuBar>(nullptr);
        // The bar takes the entries the menu has now. A later append to this menu does not reach
        // the bar, but one to a submenu does, because the submenu itself is shared.
        for (QAction* action : menu->menu->actions())
            bar->addAction(action);
        return nullptr;
    }
};

MenuService::MenuService()
    : d(std::make_unique<Private>())
{ }

// Defined here because unique_ptr needs the full Private type to delete it, and the header only
// declares it.
MenuService::~MenuService() = default;

bool MenuService::isSupported()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

void MenuService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        // Tested before the command name, so on other systems no Qt menu object is ever created.
        if (!isSupported())
            throw CommandError("Command plugin:menu|" + command + " is only available on macOS");
        if (command == "new")
            return d->create(args);
        if (command == "append") {
            d->append(*d->resource(objectMember(args, "rid")), objectMember(args, "items"));
            return nullptr;
        }
        if (command == "set_as_app_menu")
            return d->setAsAppMenu(args);
        throw CommandError(unavailableCommand(name(), command));
    });
}

} // namespace brivo::host
