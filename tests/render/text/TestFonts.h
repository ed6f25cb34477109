#pragma once

// The built-in faces for tests, registered from the program's resource table,
// and the one application object Qt's font system needs.

#include "host/config/ResourceTable.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace brivo::textLayout::testing {

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_render";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Inter and Tessaline; returns the number of faces added.
inline int loadTestFonts()
{
    ensureGuiApplication();
    static int count = [] {
        int added = 0;
        const auto& table = host::ResourceTable::embedded();
        for (const auto& entry : table.entries()) {
            if (!entry.key.starts_with("/fonts/Inter-") && !entry.key.starts_with("/fonts/Tessaline-"))
                continue;
            auto bytes = table.get(entry.key);
            if (!bytes)
                continue;
            QByteArray data(
                reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
            if (QFontDatabase::addApplicationFontFromData(data) >= 0)
                ++added;
        }
        return added;
    }();
    return count;
}

} // namespace brivo::textLayout::testing
