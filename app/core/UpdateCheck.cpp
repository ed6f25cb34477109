/*
 * Carries one update attempt through a chain of host calls: check, download and install, ask the
 * user, restart. Each reply handler either starts the next step or ends the chain, so the steps do
 * not overlap. A save comes before the installer on win32 and before the restart on every
 * platform. All endings go through finish, which reports true only after a successful restart
 * call.
 */
#include "app/core/UpdateCheck.h"

#include "engine/model/log.h"
#include "host/HostBridge.h"
#include "host/services/Channels.h"

#include <memory>

namespace brivo::app {

using host::HostReply;

namespace {

// Owned by the callbacks it hands out: each captures a shared pointer to it, so it lives until the
// last one is dropped. It has to be created through make_shared, since shared_from_this needs an
// owner. The bridge is held by reference and must outlive the pending calls.
struct Flow : std::enable_shared_from_this<Flow> {
    host::HostBridge& bridge;
    std::string platform;
    SaveFunction ensureSave;
    Done done;
    Json update;
    // -1 means that no progress channel is registered.
    int channel = -1;

    Flow(host::HostBridge& b, std::string p, SaveFunction s, Done d)
        : bridge(b)
        , platform(std::move(p))
        , ensureSave(std::move(s))
        , done(std::move(d))
    { }

    // Resets channel and done after use, so a second call would neither remove the channel again
    // nor report twice.
    void finish(bool restarting)
    {
        if (channel >= 0)
            host::Channels::remove(channel);
        channel = -1;
        if (done)
            done(Outcome::resolve(restarting));
        done = {};
    }

    // A failed step still resolves, with false, which keeps the promise that done never fails.
    void fail(const std::string& step, const std::string& error)
    {
        log::warn("Update " + step + " failed: " + error);
        finish(false);
    }

    void start()
    {
        auto self = shared_from_this();
        bridge.invoke("plugin:updater|check", Json::object(), [self](HostReply reply) {
            if (!reply.ok)
                return self->fail("check", reply.errorText());
            // A null answer means there is no update; this is a normal end and is not logged.
            if (reply.value.is_null())
                return self->finish(false);
            if (!reply.value.is_object() || !reply.value.contains("rid"))
                return self->fail("check", "the answer names no update");
            self->update = reply.value;
            // Where the installer ends the process inside the call, nothing after it
            // runs: the working file is saved first.
            if (self->platform == "win32")
                self->save([self] { self->download(); }, "save before installing");
            else
                self->download();
        });
    }

    void save(std::function<void()> next, const std::string& step)
    {
        // Without a save function the next step runs at once; with one, a failed save ends the
        // flow and next is dropped.
        if (!ensureSave) {
            next();
            return;
        }
        auto self = shared_from_this();
        ensureSave([self, next, step](Outcome saved) {
            if (!saved.ok())
                return self->fail(step, saved.errorText());
            next();
        });
    }

    void download()
    {
        auto self = shared_from_this();
        // Progress reports are not shown.
        channel = host::Channels::add([](const Json&) {});
        Json args = { { "rid", update["rid"] }, { "onEvent", channel } };
        bridge.invoke("plugin:updater|download_and_install", args, [self](HostReply reply) {
            if (!reply.ok)
                return self->fail("installation", reply.errorText());
            self->confirm();
        });
    }

    void confirm()
    {
        auto self = shared_from_this();
        // The title is made text in any case: a missing version gives an empty title, and a number
        // such as 2 becomes "2" through dump.
        const Json version = update.value("version", Json(""));
        Json args = { { "message", "A new version has been downloaded. Restart to apply the update?" },
            { "title", version.is_string() ? version : Json(version.dump()) }, { "okButtonLabel", "Restart" },
            { "cancelButtonLabel", "Later" } };
        bridge.invoke("plugin:dialog|confirm", args, [self](HostReply reply) {
            if (!reply.ok)
                return self->fail("dialog", reply.errorText());
            if (reply.value != true)
                return self->finish(false);
            // A restart that would lose unsaved edits does not happen.
            self->save(
                [self] {
                    self->bridge.invoke(
                        "plugin:process|restart", Json::object(), [self](HostReply restarted) {
                            if (!restarted.ok)
                                return self->fail("restart", restarted.errorText());
                            self->finish(true);
                        });
                },
                "save before restarting");
        });
    }
};

} // namespace

void checkForUpdates(
    host::HostBridge& bridge, const std::string& platform, SaveFunction ensureSave, Done done)
{
    std::make_shared<Flow>(bridge, platform, std::move(ensureSave), std::move(done))->start();
}

} // namespace brivo::app
