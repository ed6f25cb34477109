/*
 * Holds the open state of a sidebar and announces changes through one signal. Widgets reach it by
 * walking up their parents to a property stored on the root. Wide and narrow windows use separate
 * flags: setOpen() drives the first and writes the cookie, setOpenMobile() drives the second and
 * does not. An application-wide event filter supplies the window's width and the keyboard toggle.
 */
#include "app/ui/kit/SidebarProvider.h"

#include "app/core/PageStorage.h"
#include "app/ui/kit/Overlay.h"
#include "app/ui/kit/Slot.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <stdexcept>

namespace brivo::ui::kit {

namespace {

constexpr const char* kProviderProperty = "brivoSidebarProvider";

// Read-only text fields do not count as editing. A spin box is tested by itself because it holds
// the focus on behalf of its inner line edit.
bool isEditingText()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus))
        return !edit->isReadOnly();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return !line->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(focus) != nullptr;
}

} // namespace

SidebarProvider::SidebarProvider(QWidget* root, bool defaultOpen)
    : QObject(root)
    , m_root(root)
    , m_open(defaultOpen)
{
    setSlot(root, "sidebar-wrapper");
    // Stored as a QObject pointer because find() reads it back as that type before casting.
    root->setProperty(kProviderProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // Keys go to the focused widget, so the window's key listener sits on the application.
    qApp->installEventFilter(this);
}

SidebarProvider::~SidebarProvider()
{
    // Clearing the property keeps find() from returning a deleted provider. The root can already
    // be gone when it is the one deleting this child.
    if (m_root)
        m_root->setProperty(kProviderProperty, QVariant());
}

SidebarProvider* SidebarProvider::find(const QWidget* widget)
{
    // The search begins at the widget itself, so the root finds its own provider.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProviderProperty);
        if (auto* provider = qobject_cast<SidebarProvider*>(v.value<QObject*>()))
            return provider;
    }
    return nullptr;
}

SidebarProvider& SidebarProvider::of(const QWidget* widget)
{
    if (SidebarProvider* provider = find(widget))
        return *provider;
    throw std::logic_error("useSidebar must be used within a SidebarProvider.");
}

void SidebarProvider::setOpen(bool open)
{
    if (onOpenChange)
        onOpenChange(open);
    // With a controlled value and a callback, the caller decides. If the controlled value is true,
    // setOpen(false) reports false, but isOpen() stays true until setControlledOpen(false)
    // follows. The cookie and the signal go out either way.
    if (!m_controlledOpen || !onOpenChange)
        m_open = open;
    if (writeCookie)
        writeCookie(cookieName, open ? "true" : "false", cookieMaxAge);
    Q_EMIT changed();
}

void SidebarProvider::storeCookieIn(app::PageStorage& storage)
{
    // The storage is captured by reference, so it must outlive every use of writeCookie.
    writeCookie = [&storage](const std::string& name, const std::string& value, int) {
        storage.setCookie(name, value);
    };
}

void SidebarProvider::setControlledOpen(std::optional<bool> open)
{
    m_controlledOpen = open;
    Q_EMIT changed();
}

void SidebarProvider::measure(int innerWidth)
{
    const bool mobile = innerWidth < mobileBreakpoint;
    // The first measurement always signals, even if the window is wide; after that only crossing
    // the limit does. 767 px is narrow and 768 is not.
    if (m_measured && mobile == m_isMobile)
        return;
    m_measured = true;
    m_isMobile = mobile;
    Q_EMIT changed();
}

void SidebarProvider::setOpenMobile(bool open)
{
    if (open == m_openMobile)
        return;
    m_openMobile = open;
    Q_EMIT changed();
}

void SidebarProvider::toggleSidebar()
{
    if (m_isMobile)
        setOpenMobile(!m_openMobile);
    else
        setOpen(!isOpen());
}

bool SidebarProvider::eventFilter(QObject* watched, QEvent* event)
{
    // Looked up on each event, so the filter follows the root if it moves to another window.
    QWidget* window = m_root ? m_root->window() : nullptr;
    if (window && watched == window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        measure(window->width());
    auto* target = qobject_cast<QWidget*>(watched);
    if (target && window && target->window() == window) {
        // Accepting ShortcutOverride makes Qt deliver the key as a normal KeyPress rather than
        // trigger a shortcut. Both events pass through here, so only KeyPress toggles, which gives
        // one toggle per press.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
            // A text being edited keeps the key (bold in a rich text).
            if (key->key() == Qt::Key_B && mods && !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))
                && !isEditingText()) {
                event->accept();
                // A held key keeps being consumed but does not toggle again.
                if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
                    // A dialog swallows the key; the sidebar and the setting never part ways.
                    if (!Overlay::anyOpen()) {
                        if (toggleCommand)
                            toggleCommand();
                        else
                            toggleSidebar();
                    }
                }
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brivo::ui::kit
