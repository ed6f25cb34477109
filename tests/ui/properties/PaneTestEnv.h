/*
 * Builds a working editor pane for the tests that derive from it and gives them short ways to add
 * shapes, select them, change tools and look up widgets. Construction goes from the temporary home
 * to the stores, then the recorded commands, the styles and last the pane, since each step uses
 * what came before. Actions that change the selection or the tool end in settle(), so the panel
 * has caught up when they return.
 */
#pragma once

// The real editor pane on the offscreen platform, with its stores on a temporary folder and
// every command it runs recorded.

#include "../UiTestApp.h"
#include "app/core/CommandManager.h"
#include "app/core/CoreStores.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/editor/StylesStore.h"
#include "app/ui/properties/PropertiesPanel.h"
#include "app/ui/theme/Theme.h"
#include "engine/editor/Editor.h"
#include "engine/editor/SelectionManager.h"
#include "engine/editor/ShapeFactory.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"
#include "host/HostBridge.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace brivo::ui::testing {

// Members are destroyed from last to first. The pane refers to the commands, styles and stores,
// and styles points into stores, so keep users below what they use and home above everything.
struct PaneEnv : AppReady {
    QTemporaryDir home;
    host::HostBridge bridge;
    std::unique_ptr<app::CoreStores> stores;
    std::unique_ptr<StylesStore> styles;
    app::CommandManager commands;
    std::vector<std::string> ran;
    std::unique_ptr<EditorPane> pane;

    explicit PaneEnv(QSize size = { 1100, 760 })
    {
        const QByteArray h = home.path().toUtf8();
        // Set before the stores are made, so paths looked up through these variables lead into the
        // temporary folder and not to the user's own settings.
        qputenv("HOME", h);
        qputenv("XDG_CONFIG_HOME", h + "/config");
        qputenv("XDG_DATA_HOME", h + "/data");
        stores = std::make_unique<app::CoreStores>(bridge, home.path());
        stores->formattedKeys.setFormattedKeys(
            { { "tool:select", "V" }, { "tool:rectangle", "R" }, { "tool:ellipse", "O" },
                { "align:bring-to-front", "Ctrl+Shift+]" }, { "align:align-left", "Alt+A" } });
        for (const char* id : { "align:bring-to-front", "align:bring-forward", "align:send-backward",
                 "align:send-to-back", "align:align-left", "align:align-center", "align:align-right",
                 "align:distribute-horizontally", "align:align-top", "align:align-middle",
                 "align:align-bottom", "align:distribute-vertically" }) {
            const std::string command = id;
            // The command only notes its id in ran and leaves the shapes as they are. The id is
            // captured by value because the loop variable is gone by the time a button is clicked.
            commands.registerSync(command, command, {}, [this, command](const app::Json&) {
                ran.push_back(command);
                return app::Json();
            });
        }
        styles = std::make_unique<StylesStore>(&stores->pageStorage);
        pane = std::make_unique<EditorPane>(*stores, *styles, &commands, EditorPane::Hooks {});
        pane->resize(size);
        pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        EXPECT_NE(pane->editor(), nullptr);
        editor().newDoc();
        settle();
    }

    ~PaneEnv()
    {
        // The pane goes before the theme changes, so no live widgets are restyled during teardown.
        // The theme outlives this object and must be light for the next test.
        pane.reset();
        Theme::instance().apply(false);
    }

    Editor& editor() const { return *pane->editor(); }
    PropertiesPanel& panel() const { return *pane->propertiesPanel(); }
    Page& page() const { return *editor().getCurrentPage(); }

    // Type and object name must both match. A miss is reported with its name, and the null pointer
    // still goes back to the caller.
    template <typename T> T* find(const QString& name) const
    {
        T* found = pane->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // A shape built as a tool builds it (with its preset), inserted and left unselected.
    template <typename S>
    std::shared_ptr<S> add(std::shared_ptr<S> shape, const Json& fields = Json::object())
    {
        // Fields are set before the insertion, while the shape is not yet part of the page.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            shape->setField(it.key(), *it);
        editor().actions.insert(shape);
        return shape;
    }
    std::shared_ptr<Shape> rect(double l, double t, double w, double h, const Json& fields = Json::object())
    {
        // The factory takes two corners: rect(80, 80, 200, 120) spans (80, 80) to (280, 200).
        return add(editor().factory.createRectangle({ { { l, t }, { l + w, t + h } } }), fields);
    }

    void select(const std::vector<ShapePtr>& shapes)
    {
        editor().selection.select(shapes);
        settle();
    }
    void activate(const std::string& tool)
    {
        if (tool == "Select")
            editor().activateDefaultHandler();
        else
            editor().activateHandler(tool);
        settle();
    }

    size_t undoSteps() const { return editor().transform.undoHistory.size(); }

    static void settle()
    {
        // Handling one event can queue others, so a single pass might leave layout or updates
        // waiting.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace brivo::ui::testing
