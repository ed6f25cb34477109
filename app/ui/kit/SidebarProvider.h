#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace brivo::app {
class PageStorage;
}

namespace brivo::ui::kit {

// Holds the sidebar's open state for the widgets under `root` and writes it to the page
// cookie "sidebar_state" (path "/", 7 days) on every setOpen. Ctrl/Meta+B on the window
// toggles it, except while text is being edited or a dialog is open.
class SidebarProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* cookieName = "sidebar_state";
    static constexpr int cookieMaxAge = 604800;
    static constexpr int sidebarWidth = 224;
    static constexpr int iconWidth = 48;
    static constexpr int mobileWidth = 288;
    static constexpr int mobileBreakpoint = 768;

    // `root` is the provider's widget ("sidebar-wrapper"); its descendants find the provider.
    explicit SidebarProvider(QWidget* root, bool defaultOpen = true);
    ~SidebarProvider() override;

    // The provider of `widget`'s nearest ancestor; throws "useSidebar must be used within a
    // SidebarProvider." without one.
    static SidebarProvider& of(const QWidget* widget);
    // The same lookup, nullptr without a provider.
    static SidebarProvider* find(const QWidget* widget);

    QString state() const { return isOpen() ? QStringLiteral("expanded") : QStringLiteral("collapsed"); }
    bool isOpen() const { return m_controlledOpen.value_or(m_open); }
    void setOpen(bool open);
    // setOpen with a function of the current value.
    void updateOpen(const std::function<bool(bool)>& update) { setOpen(update(isOpen())); }
    // A caller-held open state; `onOpenChange` then receives every change.
    void setControlledOpen(std::optional<bool> open);
    std::function<void(bool)> onOpenChange;

    bool isMobile() const { return m_isMobile; }
    bool isMeasured() const { return m_measured; }
    // Measures the window's inner width; narrow below 768 px.
    void measure(int innerWidth);
    bool isOpenMobile() const { return m_openMobile; }
    void setOpenMobile(bool open);
    void toggleSidebar();

    // Where the cookie goes: the page storage in the application, a recorder in tests.
    std::function<void(const std::string& name, const std::string& value, int maxAge)> writeCookie;
    // Sends the cookie to the page storage.
    void storeCookieIn(app::PageStorage& storage);
    // The command that keeps the setting in step ("view:toggle-sidebar"); the key runs it
    // instead of toggling directly when it is set.
    std::function<void()> toggleCommand;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_root;
    bool m_open;
    std::optional<bool> m_controlledOpen;
    bool m_isMobile = false;
    bool m_measured = false;
    bool m_openMobile = false;
};

} // namespace brivo::ui::kit
