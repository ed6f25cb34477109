/*
 * Prepares the process for widget tests, then builds documents as JSON text and finds their shapes
 * again by id. Records from rectJson() are joined with commas and passed to pageJson(), whose
 * result an editor loads before shapeById() can find anything.
 */
#pragma once

// The one QApplication of the editor tests, a temporary HOME, and small
// documents to edit.

#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace brivo::test {

inline void ensureWidgetApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static, so that the folder outlasts this call; it is deleted at exit.
    static QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    for (const char* name :
        { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
        setenv(name, root.constData(), 1);
    // The final 0 keeps a platform already set by the caller, whereas the folders above are
    // overwritten.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication holds on to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = { name, nullptr };
    static auto* app = new QApplication(argc, argv);
    (void)app;
}

// A document JSON of one page holding the given shape records.
inline Json pageJson(const std::string& children, const std::string& pageFields = "")
{
    // Both arguments are pasted in unescaped: "pageOrigin":[0,0] needs no leading comma.
    std::string text
        = R"({"id":"doc","type":"Doc","version":1,"children":[{"id":"page1","type":"Page","name":"Page 1")"
        + (pageFields.empty() ? std::string() : "," + pageFields) + R"(,"children":[)" + children + "]}]}";
    return parseDocumentText(text);
}

inline std::string rectJson(
    const std::string& id, double l, double t, double w, double h, const std::string& extra = "")
{
    // Default stream precision keeps six significant digits: 1234.567 becomes 1234.57.
    std::ostringstream out;
    out << R"({"id":")" << id << R"(","type":"Rectangle","left":)" << l << R"(,"top":)" << t << R"(,"width":)"
        << w << R"(,"height":)" << h << (extra.empty() ? "" : "," + extra) << "}";
    return out.str();
}

inline ShapePtr shapeById(Editor& editor, const std::string& id)
{
    return asShapePtr(editor.store.getById(id));
}

} // namespace brivo::test
