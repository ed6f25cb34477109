#pragma once

#include "app/ui/notifications/NotificationTexts.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <list>

class QLabel;

namespace brivo::ui {

// Runs `callback` once after `ms`; tests hand in their own to step time by hand.
using ToastScheduler = std::function<void(int ms, QObject* context, std::function<void()> callback)>;

// The window's one notification area, at its top centre: toasts of one line (a longer
// text wraps and its toast grows), each for 4000 ms, at most three visible with the
// newest in front, 356 px wide, 24 px from the top (16 px on narrow windows). `error` and `success` may be
// called from any thread.
class AppToaster : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDuration = 4000;
    static constexpr int kVisible = 3;
    static constexpr int kWidth = 356;

    explicit AppToaster(QWidget* window);

    void error(const QString& text, const QString& description = {});
    void success(const QString& text, const QString& description = {});
    // A description is a second, smaller line under the text: why it failed, where things are.
    void show(NotificationKind kind, const QString& text, const QString& description = {});

    // Replaces the timer; the default is a QTimer per toast.
    void setScheduler(ToastScheduler scheduler) { m_scheduler = std::move(scheduler); }

    // The texts on screen, newest first.
    QStringList visibleTexts() const;
    // Their description lines, empty for a toast of one line.
    QStringList visibleDescriptions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Toast {
        quint64 id;
        NotificationKind kind;
        QString text;
        QString description;
        QWidget* widget;
    };

    void add(NotificationKind kind, const QString& text, const QString& description);
    void remove(quint64 id);
    void relayout();
    QWidget* makeToast(NotificationKind kind, const QString& text, const QString& description);

    std::list<Toast> m_toasts; // newest first
    quint64 m_nextId = 1;
    ToastScheduler m_scheduler;
};

} // namespace brivo::ui
