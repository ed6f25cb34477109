/*
 * Test environment for file widgets: a test changes folders on disk, has the explorer read them
 * again, hands context() to a widget and then waits for results. Widgets, explorer and notifier
 * all work on the same members, so a click in a widget can be checked on disk, in the explorer's
 * state and in the recorded questions and notifications. Host calls finish through the event loop,
 * so a test has to pump it with wait() before it looks at their outcome.
 */
#pragma once

// A real workspace in a temporary home, the real host services behind the bridge, the file
// commands in a command manager and a scripted confirm dialog: what the folder tree and the
// file grid act through.

#include "app/core/CommandManager.h"
#include "app/ui/files/FilesContext.h"
#include "app/ui/notifications/AppToaster.h"
#include "app/workspace/FileCommandTable.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/Workspace.h"
#include "host/HostBridge.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"
#include "tests/HostTestEnv.h"
#include "tests/ui/UiTestApp.h"
#include "tests/workspace/StoreSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>
#include <gtest/gtest.h>

namespace brivo::ui::testing {

// A document whose first page holds one filled rectangle at `left`.
inline QByteArray documentWithRectangle(int left = 100, const char* color = "#e5484d")
{
    // The arguments fill the lowest marker first: `left` goes to %1 and the colour to %2, so 120
    // yields "left":120. The colour enters the JSON unescaped and must hold no quote or backslash.
    return QStringLiteral(
        R"({"type":"Doc","id":"doc","children":[{"type":"Page","id":"page","name":"Page","children":[)"
        R"({"type":"Rectangle","id":"r1","left":%1,"top":120,"width":500,"height":320,"fillColor":"%2",)"
        R"("strokeColor":"#1e1f24"}]}]})")
        .arg(left)
        .arg(QString::fromLatin1(color))
        .toUtf8();
}

// Members are destroyed in reverse order: the commands and the workspace go before the notifier,
// session and bridge they were built with, and the temporary home goes last. Keep that order when
// adding one.
struct FilesEnv : AppReady {
    QTemporaryDir home;
    QWidget hostWindow;
    host::HostBridge bridge;
    QString ws;
    std::unique_ptr<workspace::test::StoreSession> session;
    workspace::LoggingNotifier notifier;
    std::unique_ptr<workspace::Workspace> workspace;
    app::CommandManager commands;
    std::deque<bool> answers;
    QStringList asked;

    FilesEnv()
    {
        brivo::testing::useTemporaryHome(home.path());
        ws = home.path() + "/Documents/Brivo";
        hostWindow.setObjectName("main");
        brivo::testing::serveHost(bridge, &hostWindow, brivo::testing::stayingOptions());
        session = std::make_unique<workspace::test::StoreSession>(ws);
        workspace = std::make_unique<workspace::Workspace>(bridge, *session, notifier);
        workspace::registerFileCommands(commands, workspace->commands);
        auto setup = workspace->setup(ws);
        wait([&] { return setup.isDone(); });
    }

    // Runs the event loop until `done`; it sleeps only until the next event, so a chain of
    // host calls costs what the calls cost.
    static bool wait(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer wake;
        // Wakes the blocking processEvents below every 20 ms. In a silent event loop it would
        // otherwise sleep on, and neither the deadline nor a condition that changed without an
        // event would be looked at.
        wake.start(20);
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
            // processEvents alone leaves objects given to deleteLater() alive here, so their
            // deletion is delivered explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    QString drafts() const { return ws + "/Drafts"; }
    QString trash() const { return ws + "/.trash"; }

    void writeDocument(const QString& path, const QByteArray& text = documentWithRectangle())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT returns from this helper alone; the calling test runs on. The file is
        // flushed and closed by its destructor, so it is complete on disk when the helper returns.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Folders made directly on disk become known to the explorer through this fetch, so tests call
    // it after QDir().mkpath and before they mount a widget.
    void refreshFolders()
    {
        auto task = workspace->explorer.fetchFolders(ws);
        wait([&] { return task.isDone(); });
    }

    // Shows `path` in the grid and waits until its listing arrived.
    void showFolder(const QString& path, const QString& tag = {})
    {
        workspace::Json partial { { "fullPath", path.toStdString() }, { "isDirectory", true } };
        if (!tag.isEmpty())
            partial["tag"] = tag.toStdString();
        auto task = workspace->explorer.setCurrentFolder(workspace::FileEntry::fromJson(partial), true);
        wait([&] { return task.isDone(); });
        workspace->explorer.setView(workspace::ExplorerStore::View::Folder);
    }

    FilesContext context()
    {
        // The context holds plain pointers into this environment and lambdas that capture `this`,
        // so a widget built with it must be gone before the environment is.
        FilesContext c;
        c.explorer = &workspace->explorer;
        c.api = &workspace->api;
        c.favorites = &workspace->favorites;
        c.commands = &commands;
        c.notifier = &notifier;
        c.workspaceDir = [this] { return ws; };
        c.draftsDir = [this] { return drafts(); };
        c.confirm = [this](const QString& message, const QString& title, std::function<void(bool)> done) {
            asked << title + ": " + message;
            // Each question uses up one scripted answer, and an empty queue means no. With answers
            // = { true } the first question gets true and a second one false. `done` runs before
            // confirm returns.
            const bool answer = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            done(answer);
        };
        return c;
    }

    QStringList notifications(workspace::LoggingNotifier::Kind kind) const
    {
        QStringList texts;
        for (const auto& n : notifier.notifications())
            if (n.kind == kind)
                texts << n.text;
        return texts;
    }
};

} // namespace brivo::ui::testing
