// Coroutines whose host calls are never answered: the host is torn down first.

#include "WorkspaceTestEnv.h"
#include "app/workspace/WorkspaceApi.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace brivo;
using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// Keeps every call and answers none, or answers them from another thread
// once the bridge is gone, which the bridge then no longer delivers.
class SilentService : public host::HostService {
public:
    explicit SilentService(bool answerLate)
        : m_answerLate(answerLate)
    { }
    ~SilentService() override
    {
        if (!m_answerLate)
            return;
        std::thread late([pending = std::move(m_pending)]() mutable {
            for (auto& respond : pending)
                respond(host::HostReply::resolve(host::Json::array()));
            pending.clear();
        });
        late.join();
    }
    std::string name() const override { return "fs"; }
    void invoke(const std::string&, const host::Json&, host::Responder respond) override
    {
        m_pending.push_back(std::move(respond));
    }
    std::size_t calls() const { return m_pending.size(); }

private:
    bool m_answerLate;
    std::vector<host::Responder> m_pending;
};

Task<> listWhileHolding(WorkspaceApi& api, std::shared_ptr<int> held)
{
    std::shared_ptr<int> keep = held;
    co_await api.getFolders("/nowhere/ws", true);
}

} // namespace

TEST(UnansweredHostCalls, FreeTheCoroutinesWaitingForThem)
{
    ensureApp();
    for (const bool answerLate : { false, true }) {
        auto bridge = std::make_unique<host::HostBridge>();
        auto* service = new SilentService(answerLate);
        bridge->registerService(std::unique_ptr<host::HostService>(service));
        bridge->setPermissionCheck([](const std::string&, const std::string&) { return std::string(); });
        WorkspaceApi api(*bridge);
        auto held = std::make_shared<int>(0);
        Task<> outer = listWhileHolding(api, held);
        Task<std::string> read = api.readFile("/nowhere/ws/a.brivo");
        ASSERT_TRUE(waitFor([&] { return service->calls() == 2; })) << answerLate;
        EXPECT_GT(held.use_count(), 1);

        bridge.reset();
        // The frames, with what they hold, are freed; nothing of them runs on.
        EXPECT_TRUE(waitFor([&] { return held.use_count() == 1; }, 3000)) << answerLate;
        EXPECT_FALSE(outer.isDone());
        EXPECT_FALSE(read.isDone());
    }
}

// A callback that keeps the task it waits for (to read its result) is let go, with what it
// holds, when the task's host call is dropped; it never runs.
TEST(UnansweredHostCalls, LetGoTheCallbacksThatHoldTheirOwnTask)
{
    ensureApp();
    auto bridge = std::make_unique<host::HostBridge>();
    auto* service = new SilentService(false);
    bridge->registerService(std::unique_ptr<host::HostService>(service));
    bridge->setPermissionCheck([](const std::string&, const std::string&) { return std::string(); });
    WorkspaceApi api(*bridge);
    auto held = std::make_shared<int>(0);
    bool ran = false;
    {
        Task<std::string> read = api.readFile("/nowhere/ws/a.brivo");
        read.onDone([read, held, &ran] { ran = read.isDone(); });
    }
    ASSERT_TRUE(waitFor([&] { return service->calls() == 1; }));
    EXPECT_EQ(held.use_count(), 2);

    bridge.reset();
    EXPECT_TRUE(waitFor([&] { return held.use_count() == 1; }, 3000));
    EXPECT_FALSE(ran);
}
