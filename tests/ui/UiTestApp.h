/*
 * Creates the Qt application on first use and offers a small probe for rendered images. Fixtures
 * reach the application through a member whose constructor asks for it, so it exists before the
 * widgets declared after that member.
 */
#pragma once

// The one QApplication of the UI tests, with the built-in interface faces registered.

#include "host/config/ResourceTable.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QImage>
#include <QString>
#include <initializer_list>
#include <string_view>

namespace brivo::ui::testing {

inline QApplication& ensureApplication()
{
    // An application that already exists is returned as it is, without registering fonts.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    // QApplication keeps a reference to argc and the argv pointer, so both must last as long as it
    // does.
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    // The static initializer runs once, after the application is created, because the font
    // database needs one.
    static const int fonts = [] {
        int added = 0;
        const auto& table = host::ResourceTable::embedded();
        for (const auto& entry : table.entries()) {
            bool wanted = false;
            for (std::string_view prefix : { "/fonts/Archivo-", "/fonts/Inter-" })
                wanted = wanted || entry.key.starts_with(prefix);
            if (!wanted)
                continue;
            if (auto bytes = table.get(entry.key)) {
                QByteArray data(
                    reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
                if (QFontDatabase::addApplicationFontFromData(data) >= 0)
                    ++added;
            }
        }
        return added;
    }();
    (void)fonts;
    return *app;
}

// A first member that makes fixtures safe to hold widgets.
struct AppReady {
    AppReady() { ensureApplication(); }
};

// The number of distinct colours in `image`, counting up to `limit`.
inline int distinctColors(const QImage& image, int limit = 3)
{
    // The early return keeps this list no longer than `limit`, so the linear search stays short.
    // An image without pixels gives 0.
    QList<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (!seen.contains(c)) {
                seen.append(c);
                if (seen.size() >= limit)
                    return limit;
            }
        }
    return static_cast<int>(seen.size());
}

} // namespace brivo::ui::testing
