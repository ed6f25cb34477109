#include "app/ui/theme/Theme.h"

#include "app/core/FontStore.h"
#include "app/ui/theme/StyleSheet.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <functional>

namespace brivo::ui {

QPalette buildPalette(bool dark)
{
    const ThemeColors& t = themeColors(dark);
    QPalette p;
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, t.foreground);
    p.setColor(QPalette::Base, t.background);
    p.setColor(QPalette::AlternateBase, t.muted);
    p.setColor(QPalette::Text, t.foreground);
    p.setColor(QPalette::PlaceholderText, t.mutedForeground);
    p.setColor(QPalette::Button, t.secondary);
    p.setColor(QPalette::ButtonText, t.foreground);
    p.setColor(QPalette::BrightText, t.primaryForeground);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, t.primaryForeground);
    p.setColor(QPalette::ToolTipBase, t.primary);
    p.setColor(QPalette::ToolTipText, t.primaryForeground);
    p.setColor(QPalette::Link, fixedColors().blue500);
    p.setColor(QPalette::Mid, t.border);
    const QColor disabledText = withOpacity(t.foreground, 50);
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

namespace {

// The interface faces lack U+23AF, the separator of every title that names a key ("Rectangle
// ⎯ R"); the embedded symbol face stands behind them. Empty until it could be registered.
QString symbolFamily()
{
    static QString family;
    static bool registered = false;
    if (registered || !QGuiApplication::instance())
        return family;
    registered = true;
    if (const auto bytes = app::FontStore::embeddedFace(app::kSymbolFacePath)) {
        const int id = QFontDatabase::addApplicationFontFromData(*bytes);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.first();
    }
    return family;
}

} // namespace

QFont interfaceFont()
{
    QFont font(QString::fromLatin1(fonts::sans));
    if (const QString symbols = symbolFamily(); !symbols.isEmpty())
        font.setFamilies({ QString::fromLatin1(fonts::sans), symbols });
    font.setWeight(QFont::Light);
    font.setPixelSize(14);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

Theme& Theme::instance()
{
    static Theme* theme = new Theme; // lives with the process; widgets hold no owner of it
    return *theme;
}

void Theme::apply(bool dark)
{
    if (m_applied && dark == m_dark)
        return;
    const bool first = !m_applied;
    m_dark = dark;
    m_applied = true;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The font is the same in both themes; setting it again would
        // send every widget a font change.
        const QFont font = interfaceFont();
        if (QApplication::font() != font || QApplication::font().resolveMask() != font.resolveMask())
            app->setFont(font);
        const QString name = themeClass();
        QList<QWidget*> shown;
        m_stale.clear();
        // Windows without a parent carry the theme for everything under them; a widget that
        // carried it before it was adopted follows too, lest it keep its old theme.
        std::function<void(QWidget*, bool)> walk = [&](QWidget* widget, bool outermost) {
            if (outermost || widget->property(kThemeProperty).isValid())
                widget->setProperty(kThemeProperty, name);
            if (widget->isVisible())
                shown << widget;
            else if (widget->testAttribute(Qt::WA_WState_Polished))
                m_stale.insert(widget, widget);
            for (QObject* child : widget->children())
                if (child->isWidgetType())
                    walk(static_cast<QWidget*>(child), false);
        };
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!top->parentWidget())
                walk(top, true);
        app->setPalette(buildPalette(dark));
        if (first) {
            app->installEventFilter(this);
            m_stale.clear();
            static const QString sheet = buildThemedStyleSheet();
            app->setStyleSheet(sheet);
        } else {
            for (QWidget* widget : std::as_const(shown))
                restyle(widget, true);
        }
    }
    markRoot();
    Q_EMIT changed(dark);
}

void Theme::restyle(QWidget* widget, bool shown)
{
    // Polishing drops what the style sheet engine knew of the widget and matches its rules
    // again, now under the window's new theme.
    widget->style()->polish(widget);
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(widget, &change);
    if (shown)
        widget->update();
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish) {
        // A new widget's outermost ancestor takes the theme before the widget's rules are first
        // matched, also when that ancestor is a part not yet put into its window.
        if (watched->isWidgetType() && m_applied) {
            QWidget* top = static_cast<QWidget*>(watched);
            while (QWidget* parent = top->parentWidget())
                top = parent;
            if (!top->property(kThemeProperty).isValid())
                top->setProperty(kThemeProperty, themeClass());
        }
    } else if ((type == QEvent::Show || type == QEvent::Paint) && !m_stale.isEmpty()) {
        // Paint covers a hidden widget grabbed into an image. What now lives at the address of
        // a widget destroyed since the switch, a window or another widget, is not that widget.
        const QPointer<QWidget> stale = m_stale.take(watched);
        if (stale && stale.data() == watched)
            restyle(stale, false);
    }
    return QObject::eventFilter(watched, event);
}

void Theme::setRoot(QWidget* root)
{
    m_root = root;
    markRoot();
}

void Theme::markRoot()
{
    if (!m_root)
        return;
    m_root->setProperty("class", themeClass());
    m_root->style()->unpolish(m_root);
    m_root->style()->polish(m_root);
}

} // namespace brivo::ui
