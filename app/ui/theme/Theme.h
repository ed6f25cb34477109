#pragma once

#include "app/ui/theme/ThemeTokens.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace brivo::ui {

// The palette natively painted parts use, from the theme table.
QPalette buildPalette(bool dark);

// The interface font: Archivo at weight 300, 14 px.
QFont interfaceFont();

// The application's current theme. `apply` sets the style sheet, the palette and the
// font on the application and the class "light"/"dark" on the root widget; custom-painted
// widgets listen to `changed`.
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

private:
    Theme() = default;
    void markRoot();

    bool m_dark = false;
    bool m_applied = false;
    QPointer<QWidget> m_root;
};

// The current theme's colours, for paint code.
inline const ThemeColors& currentColors()
{
    return Theme::instance().colors();
}

} // namespace brivo::ui
