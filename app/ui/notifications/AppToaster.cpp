/*
 * Keeps a stack of short messages at the top of a window and takes each one away after a fixed
 * time. show moves the call to the widget's own thread when needed and hands over to add, which
 * builds the toast, puts it at the front of the list, drops the oldest beyond the visible count
 * and asks the scheduler to remove it later by id. Adding a toast, removing one and resizing the
 * window all end in relayout, which fits this widget to the toasts it holds.
 */
#include "app/ui/notifications/AppToaster.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace brivo::ui {

namespace {
constexpr int kGap = 14;
constexpr int kHeight = 52;
constexpr int kTextPadding = 10;
} // namespace

// The window must not be null: it is watched for resizes, and relayout reads its width straight
// away.
AppToaster::AppToaster(QWidget* window)
    : QWidget(window)
{
    kit::setSlot(this, "toaster");
    setProperty("class", QStringLiteral("toaster group"));
    setAccessibleName(QStringLiteral("Notifications"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    window->installEventFilter(this);
    // The context object ties the timer to the toaster, so a callback still pending when the
    // toaster is destroyed is not run.
    m_scheduler = [](int ms, QObject* context, std::function<void()> callback) {
        QTimer::singleShot(ms, context, std::move(callback));
    };
    relayout();
}

void AppToaster::error(const QString& text, const QString& description)
{
    show(NotificationKind::Error, text, description);
}
void AppToaster::success(const QString& text, const QString& description)
{
    show(NotificationKind::Success, text, description);
}

// Widgets may be touched only in their own thread. A call from another thread is queued with
// copies of the texts and returns before the toast exists; a call from the widget's thread has
// made it on return.
void AppToaster::show(NotificationKind kind, const QString& text, const QString& description)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, kind, text, description] { add(kind, text, description); }, Qt::QueuedConnection);
        return;
    }
    add(kind, text, description);
}

namespace {
// A long path wraps, after its separators when it must, instead of being
// cut off at the edge; the toast grows to hold it.
QString wrappable(QString text)
{
    // Puts a zero-width space after each slash and backslash, which lets the label break there
    // without a visible mark. Only the labels get this form; the list keeps the text as it was
    // passed in.
    return text.replace('/', QStringLiteral("/\u200B")).replace('\\', QStringLiteral("\\\u200B"));
}
} // namespace

QWidget* AppToaster::makeToast(NotificationKind kind, const QString& text, const QString& description)
{
    auto* toast = new QWidget(this);
    kit::setSlot(toast, "toast");
    toast->setAttribute(Qt::WA_StyledBackground);
    toast->setProperty("type", kind == NotificationKind::Error ? "error" : "success");
    auto* row = new QHBoxLayout(toast);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(toast);
    icon->setObjectName(QStringLiteral("toast-icon"));
    const auto& c = currentColors();
    const bool error = kind == NotificationKind::Error;
    icon->setPixmap(icons::pixmap(
        error ? "ban" : "check", 16, { error ? c.destructive : c.popoverForeground }, devicePixelRatioF()));
    auto* label = new QLabel(wrappable(text), toast);
    kit::setSlot(label, "toast-text");
    label->setObjectName(QStringLiteral("toast-text"));
    label->setWordWrap(true);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(label);
    QLabel* detail = nullptr;
    if (!description.isEmpty()) {
        detail = new QLabel(wrappable(description), toast);
        kit::setSlot(detail, "toast-description");
        detail->setObjectName(QStringLiteral("toast-description"));
        detail->setWordWrap(true);
        lines->addWidget(detail);
    }
    row->addWidget(icon);
    row->addLayout(lines, 1);
    // The style sheet's font is applied only on polishing, and the height measured below would be
    // that of another font without it.
    label->ensurePolished();
    const QMargins margins = row->contentsMargins();
    // The width left for text is 356 - 16 - 16 - 6 - 16 = 302, the last 16 being the icon.
    const int textWidth = kWidth - margins.left() - margins.right() - row->spacing() - 16;
    int textHeight = label->heightForWidth(textWidth);
    if (detail) {
        detail->ensurePolished();
        textHeight += lines->spacing() + detail->heightForWidth(textWidth);
    }
    // Text up to 32 px high keeps the toast at 52; text 60 px high makes it 60 + 2 * 10 = 80.
    toast->setFixedSize(kWidth, std::max(kHeight, textHeight + 2 * kTextPadding));
    return toast;
}

void AppToaster::add(NotificationKind kind, const QString& text, const QString& description)
{
    // Ids only count up, so a timer can never hit a toast newer than its own.
    const quint64 id = m_nextId++;
    QWidget* widget = makeToast(kind, text, description);
    m_toasts.push_front({ id, kind, text, description, widget });
    // Older toasts beyond the visible count leave the screen at once.
    while (m_toasts.size() > kVisible) {
        delete m_toasts.back().widget;
        m_toasts.pop_back();
    }
    m_scheduler(kDuration, this, [this, id] { remove(id); });
    relayout();
}

// A toast already pushed out by newer ones still has its callback pending. No id matches then, and
// nothing happens.
void AppToaster::remove(quint64 id)
{
    for (auto it = m_toasts.begin(); it != m_toasts.end(); ++it)
        if (it->id == id) {
            delete it->widget;
            // The loop must end here, since the erased iterator cannot be advanced.
            m_toasts.erase(it);
            relayout();
            return;
        }
}

QStringList AppToaster::visibleTexts() const
{
    QStringList out;
    for (const Toast& t : m_toasts)
        out << t.text;
    return out;
}

QStringList AppToaster::visibleDescriptions() const
{
    QStringList out;
    for (const Toast& t : m_toasts)
        out << t.description;
    return out;
}

void AppToaster::relayout()
{
    QWidget* window = parentWidget();
    const bool narrow = window->width() < 600;
    const int top = narrow ? 16 : 24;
    const int count = static_cast<int>(m_toasts.size());
    int height = 0;
    for (const Toast& t : m_toasts)
        height += t.widget->height() + kGap;
    // The sum holds one gap too many: three toasts of 52 add up to 198, less 14 is 184. Without
    // toasts the height is 0 and not -14.
    height = count == 0 ? 0 : height - kGap;
    setGeometry((window->width() - kWidth) / 2, top, kWidth, height);
    int y = 0;
    for (const Toast& t : m_toasts) {
        t.widget->move(0, y);
        // A child made after its parent was shown stays hidden until it is shown itself.
        t.widget->show();
        y += t.widget->height() + kGap;
    }
    setVisible(count > 0);
    // Keeps the toasts above siblings that were added to the window since.
    raise();
}

// The event is only observed and goes on to the window as usual.
bool AppToaster::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace brivo::ui
