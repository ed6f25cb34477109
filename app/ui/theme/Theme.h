#pragma once

#include "app/ui/theme/ThemeTokens.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace brivo::ui {

// The palette natively painted parts use, from the theme table.
QPalette buildPalette(bool dark);

// The interface font: Archivo at weight 300, 14 px.
QFont interfaceFont();

// The application's current theme. `apply` sets the palette and the font on the application
// and the class "light"/"dark" on the root widget; custom-painted widgets listen to `changed`.
// The style sheet holds both themes and never changes: a switch marks the windows and
// restyles the widgets on screen, and each hidden widget as it is next shown or painted.
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& instance();

    void apply(bool dark);
    // The root widget carries the theme class as its "class" property.
    void setRoot(QWidget* root);

    bool isDark() const { return m_dark; }
    QString themeClass() const { return m_dark ? QStringLiteral("dark") : QStringLiteral("light"); }
    const ThemeColors& colors() const { return themeColors(m_dark); }

signals:
    void changed(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme() = default;
    void markRoot();
    void restyle(QWidget* widget, bool shown);

    bool m_dark = false;
    bool m_applied = false;
    QPointer<QWidget> m_root;
    // Widgets hidden at the last switch, restyled as they are shown or painted. A destroyed
    // one lingers until the next switch, under its address, with its pointer cleared.
    QHash<const QObject*, QPointer<QWidget>> m_stale;
};

// The current theme's colours, for paint code.
inline const ThemeColors& currentColors()
{
    return Theme::instance().colors();
}

} // namespace brivo::ui
