#pragma once

// The built-in faces for tests, taken straight from the installed font
// packages, and the one application object Qt's font system needs.

#include <QCoreApplication>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <string>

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

// Inter and Comic Neue (served as "Tessaline"); returns the number of faces added.
inline int loadTestFonts()
{
    ensureGuiApplication();
    static int count = [] {
        int added = 0;
        std::string here = __FILE__;
        QString root = QString::fromStdString(here.substr(0, here.rfind("/tests/")))
            + "/resources/fonts/node_modules/@expo-google-fonts/";
        for (const char* family : { "inter", "comic-neue" }) {
            QDirIterator it(root + family, { "*.ttf" }, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                if (QFontDatabase::addApplicationFont(it.next()) >= 0)
                    ++added;
        }
        QFont::insertSubstitution("Tessaline", "Comic Neue");
        return added;
    }();
    return count;
}

} // namespace brivo::textLayout::testing
