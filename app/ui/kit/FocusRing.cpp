#include "app/ui/kit/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace brivo::ui::kit::FocusRing {

namespace {

const char* const kProperty = "focusRing";

void mark(QWidget* widget, bool ring)
{
    if (!widget || widget->property(kProperty).toBool() == ring)
        return;
    widget->setProperty(kProperty, ring);
    // The style sheet reads the property when the widget is polished.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The last input decides, as a browser's focus-visible does: after a key the focus is the
// keyboard's, after a press of the pointer it is not.
class Follower final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (m_keyboard) {
                m_keyboard = false;
                mark(QApplication::focusWidget(), false);
            }
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                mark(static_cast<QWidget*>(watched),
                    m_keyboard && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason);
            break;
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                mark(static_cast<QWidget*>(watched), false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_keyboard = false;
};

} // namespace

void install()
{
    static QPointer<Follower> follower;
    if (follower || !QCoreApplication::instance())
        return;
    follower = new Follower;
    follower->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(follower);
}

bool shows(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->property(kProperty).toBool();
}

} // namespace brivo::ui::kit::FocusRing
