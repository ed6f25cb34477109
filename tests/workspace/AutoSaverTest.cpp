/*
 * Tests when edits are written out, using a clock that only the tests move. A tick marks an edit,
 * check() decides whether a save is due, and the save function given to the saver counts its calls
 * and can succeed, fail once or stay pending. The saver's own timer is stopped, so nothing is
 * checked unless a test advances the clock and calls check().
 */
#include "app/workspace/AutoSaver.h"

#include "WorkspaceTestEnv.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// Drives the saver second by second on a clock of its own.
class AutoSaverTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so this creates the application before the
    // saver and its timer exist.
    struct AppFirst {
        AppFirst() { ensureApp(); }
    } appFirst;
    qint64 now = 500;
    int saves = 0;
    bool failNext = false;
    bool holdSaves = false;
    bool released = false;
    std::vector<qint64> saveTimes;

    Task<> held()
    {
        while (!released)
            co_await Delay { 1 };
    }
    // Counts the call at once, before any waiting, so `saves` counts saves started and not saves
    // finished. failNext clears itself, which lets the retry succeed.
    Task<> saveFn()
    {
        ++saves;
        saveTimes.push_back(now);
        if (failNext) {
            failNext = false;
            return failing();
        }
        return holdSaves ? held() : Task<>::finished();
    }
    static Task<> failing()
    {
        throw WorkspaceError("disk full");
        // Never reached, but it makes the function a coroutine, so the error travels in the task
        // instead of being thrown at the call.
        co_return;
    }

    AutoSaver saver { [this] { return saveFn(); }, [this] { return now; } };

    void SetUp() override
    {
        saver.timer().stop(); // the test runs the checks itself
    }

    // Advances to `until` ms, running the checks of each second on the way.
    void runUntil(qint64 until)
    {
        // Moves in whole seconds only and leaves a remainder unspent.
        while (now + 1000 <= until) {
            now += 1000;
            await(saver.check());
        }
    }
};

TEST_F(AutoSaverTest, ChecksEverySecond)
{
    AutoSaver fresh([] { return Task<>::finished(); });
    EXPECT_TRUE(fresh.timer().isActive());
    EXPECT_EQ(fresh.timer().interval(), 1000);
    EXPECT_FALSE(fresh.isModified());
    EXPECT_NEAR(double(fresh.lastTransactionTime()), double(QDateTime::currentMSecsSinceEpoch()), 5000.0);
}

TEST_F(AutoSaverTest, OneEditIsSavedOnceBetweenTenAndElevenSeconds)
{
    const qint64 edit = now;
    saver.tick();
    runUntil(edit + 30000);
    ASSERT_EQ(saves, 1);
    // The edit is at 500. The check at 10500 is exactly 10000 later and does not save; the one at
    // 11500 does.
    EXPECT_GT(saveTimes[0] - edit, 10000);
    EXPECT_LE(saveTimes[0] - edit, 11000);
    EXPECT_FALSE(saver.isModified());
}

TEST_F(AutoSaverTest, EditsCloserThanTenSecondsWaitForThePause)
{
    for (int i = 0; i < 6; ++i) {
        saver.tick();
        runUntil(now + 5000);
    }
    EXPECT_EQ(saves, 0);
    // The last edit came before the final five seconds: at 25500, with the clock now at 30500. The
    // save follows at 36500.
    const qint64 last = now - 5000 + 0;
    runUntil(now + 7000);
    ASSERT_EQ(saves, 1);
    EXPECT_GT(saveTimes[0] - last, 10000);
}

TEST_F(AutoSaverTest, AFailedSaveIsTriedAgainAtTheNextCheck)
{
    failNext = true;
    saver.tick();
    runUntil(now + 11000);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(saver.isModified());
    runUntil(now + 1000);
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(saver.isModified());
}

TEST_F(AutoSaverTest, SavesNeverOverlapAndKeepEditsMadeDuringThem)
{
    holdSaves = true;
    saver.tick();
    // The checks are not awaited, because the save they start stays pending until `released` is
    // set.
    for (int i = 0; i < 11; ++i) {
        now += 1000;
        (void)saver.check();
    }
    ASSERT_TRUE(saver.isSaving());
    // Checks during a long save skip; an edit made meanwhile stays unsaved.
    for (int i = 0; i < 3; ++i) {
        now += 1000;
        (void)saver.check();
    }
    saver.tick();
    EXPECT_EQ(saves, 1);
    released = true;
    waitFor([&] { return !saver.isSaving(); });
    EXPECT_TRUE(saver.isModified());
    holdSaves = false;
    runUntil(now + 11000);
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(saver.isModified());
}

} // namespace
