/*
 * Checks the toaster's notifications: how many show, where they sit, how they look and when they
 * go. The fixture gives the toaster a clock that is stepped by hand, so a toast expires when a
 * test advances the time and not after a real wait. Tests post messages, let the event loop settle
 * the layout where geometry matters, and read back texts, labels and pixels. The last test needs
 * no toaster and compares the table of notification texts with the console lines derived from
 * them.
 */
#include "app/ui/notifications/AppToaster.h"

#include "app/ui/notifications/NotificationTexts.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace brivo::ui {
namespace {

// Time stepped by hand: callbacks fire when `advance` passes their due time.
struct ManualClock {
    // Milliseconds since the test began; nothing but advance moves it.
    qint64 now = 0;
    // Sorted by due time, so begin() is the next to fire. A multimap keeps several callbacks due
    // at the same moment, in the order they were added.
    std::multimap<qint64, std::function<void()>> due;
    ToastScheduler scheduler()
    {
        // Captures the clock by pointer, so the scheduler may be called only while the clock
        // lives. The QObject argument is ignored: a pending callback is not tied to any object's
        // lifetime.
        return [this](int ms, QObject*, std::function<void()> callback) {
            due.emplace(now + ms, std::move(callback));
        };
    }
    void advance(qint64 ms)
    {
        // The time jumps to its end before any callback runs, so one that schedules another counts
        // from the end of the step, not from its own due time.
        now += ms;
        while (!due.empty() && due.begin()->first <= now) {
            // Taken out of the map before it runs, because the callback may schedule again and
            // change the map. The loop then looks at begin() afresh.
            auto callback = std::move(due.begin()->second);
            due.erase(due.begin());
            callback();
        }
    }
};

struct ToasterFixture : ::testing::Test {
    testing::AppReady ready;
    QWidget window;
    ManualClock clock;
    AppToaster* toaster;
    ToasterFixture()
    {
        window.resize(1000, 700);
        toaster = new AppToaster(&window);
        // Set before any toast is posted, so every expiry in these tests goes through the manual
        // clock.
        toaster->setScheduler(clock.scheduler());
        window.show();
    }
};

using AppToasterTest = ToasterFixture;

TEST_F(AppToasterTest, FourQuickFailuresShowThreeEachGoneAfterItsTime)
{
    // The four toasts are posted at 0, 100, 200 and 300 ms. Each lasts 4000 ms, so the last three
    // end at 4100, 4200 and 4300.
    toaster->error("Failed to move file.");
    clock.advance(100);
    toaster->error("Failed to delete folder.");
    clock.advance(100);
    toaster->error("Failed to empty trash.");
    clock.advance(100);
    toaster->error("Folder is not empty.");
    // Newest first. The fourth toast pushes out the oldest at once, without waiting for its time.
    EXPECT_EQ(toaster->visibleTexts(),
        (QStringList { "Folder is not empty.", "Failed to empty trash.", "Failed to delete folder." }));
    // The dropped toast's label must be gone as well, not just missing from the list of texts.
    EXPECT_EQ(toaster->findChildren<QLabel*>("toast-text").size(), 3);

    // The clock now reads 300 + 3799 = 4099. The step passes 4000, when the dropped first toast
    // would have ended, and that must not take away another one.
    clock.advance(3799); // 1 ms before the second toast's time is up
    EXPECT_EQ(toaster->visibleTexts().size(), 3);
    clock.advance(1);
    EXPECT_EQ(toaster->visibleTexts(), (QStringList { "Folder is not empty.", "Failed to empty trash." }));
    clock.advance(100);
    EXPECT_EQ(toaster->visibleTexts(), QStringList { "Folder is not empty." });
    clock.advance(100);
    EXPECT_TRUE(toaster->visibleTexts().isEmpty());
    // With its last toast gone the toaster hides itself.
    EXPECT_FALSE(toaster->isVisible());
}

TEST_F(AppToasterTest, SitsAtTheTopCentre356Wide)
{
    toaster->success("3 file(s) restored to Drafts");
    EXPECT_EQ(toaster->width(), AppToaster::kWidth);
    EXPECT_EQ(toaster->x(), (1000 - AppToaster::kWidth) / 2);
    EXPECT_EQ(toaster->y(), 24);
    window.resize(500, 400);
    QApplication::processEvents();
    // The top margin shrinks from 24 to 16 px in the narrower window, and the toast already shown
    // moves without a new one being posted.
    EXPECT_EQ(toaster->y(), 16);
    EXPECT_EQ(toaster->accessibleName(), "Notifications");
    auto* toast = toaster->findChild<QWidget*>("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->property("type").toString(), "success");
}

TEST_F(AppToasterTest, ToastsTakeTheApplicationThemesPopoverColours)
{
    for (bool dark : { false, true }) {
        // The theme is shared by the whole process, which is why the test puts the light one back
        // at the end.
        Theme::instance().apply(dark);
        toaster->error("Failed to save file");
        auto* toast = toaster->findChild<QWidget*>("toast");
        ASSERT_NE(toast, nullptr);
        const QImage shot = toast->grab().toImage();
        // A point 10 px from the right edge at half height, where the toast's plain background is
        // expected, not its text.
        EXPECT_EQ(
            shot.pixelColor(shot.width() - 10, shot.height() / 2).rgb(), themeColors(dark).popover.rgb())
            << dark;
        // Lets this toast expire, so that findChild in the next pass can only find the new one.
        clock.advance(AppToaster::kDuration);
    }
    Theme::instance().apply(false);
}

TEST_F(AppToasterTest, ALongPathIsShownWholeAndPushesTheNextToastDown)
{
    const QString path = "/home/someone/Documents/Brivo/Projects/Quarterly planning/"
                         "a-rather-long-document-name-that-goes-on.brivo";
    toaster->error("Failed to open file: " + path);
    toaster->error("Failed to save file");
    QApplication::processEvents();
    const auto labels = toaster->findChildren<QLabel*>("toast-text");
    ASSERT_EQ(labels.size(), 2);
    // Tells the labels apart by their text, so the test does not rely on the order findChildren
    // returns.
    QLabel* longOne = labels[0]->text().contains("open") ? labels[0] : labels[1];
    QLabel* shortOne = longOne == labels[0] ? labels[1] : labels[0];
    // The text as the label lays it out fits inside it: nothing is cut off.
    const QFontMetrics metrics(longOne->font());
    const int flags = longOne->wordWrap() ? int(Qt::TextWordWrap) : 0;
    // The rectangle has the label's real width and far more height than needed, so the result is
    // the height the wrapped text wants.
    const QRect needed = metrics.boundingRect(QRect(0, 0, longOne->width(), 10000), flags, longOne->text());
    EXPECT_LE(needed.width(), longOne->width());
    EXPECT_LE(needed.height(), longOne->height());
    // The label may hold zero-width spaces (U+200B), where a long path can wrap. They are
    // invisible, so they are removed before comparing.
    EXPECT_TRUE(longOne->text().remove(QChar(0x200B)).endsWith(path));
    // The newest toast is on top, and the taller one below it does not overlap it.
    QWidget* shortToast = shortOne->parentWidget();
    QWidget* longToast = longOne->parentWidget();
    EXPECT_LE(shortToast->geometry().bottom(), longToast->y());
    EXPECT_GE(toaster->height(), longToast->geometry().bottom());
    EXPECT_EQ(shortToast->height(), 52);
    // Pictures are written only when this variable is set; its value is used as the target
    // directory.
    if (qEnvironmentVariableIsSet("BRIVO_SHOTS"))
        toaster->grab().save(qEnvironmentVariable("BRIVO_SHOTS") + "/toasts.png");
}

TEST_F(AppToasterTest, ADescriptionIsASmallerSecondLineThatTheToastGrowsToHold)
{
    for (bool dark : { false, true }) {
        Theme::instance().apply(dark);
        toaster->error("Failed to save file", "No space left on device");
        toaster->error("Another program changed \"Plans\"",
            "Its version stays in /home/someone/Documents/Brivo/Drafts/Plans.brivo. Your edits are saved in "
            "/home/someone/Documents/Brivo/Drafts/Plans (conflicting copy).brivo.");
        QApplication::processEvents();
        EXPECT_EQ(toaster->visibleTexts(),
            QStringList({ "Another program changed \"Plans\"", "Failed to save file" }));
        // Descriptions come in the same order as the texts, newest first, so index 1 belongs to
        // the earlier toast.
        EXPECT_EQ(toaster->visibleDescriptions()[1], "No space left on device");
        for (QLabel* detail : toaster->findChildren<QLabel*>("toast-description")) {
            // A toast is the parent of both its labels, so each description is measured against
            // its own title.
            auto* text = detail->parentWidget()->findChild<QLabel*>("toast-text");
            ASSERT_NE(text, nullptr);
            EXPECT_GE(detail->y(), text->geometry().bottom());
            // pixelSize() is -1 for a font set in points, so this also needs the title's font to
            // be sized in pixels.
            EXPECT_LT(detail->font().pixelSize(), text->font().pixelSize());
            // Nothing of it is cut off: the toast grew to hold both lines.
            const QRect needed
                = QFontMetrics(detail->font())
                      .boundingRect(QRect(0, 0, detail->width(), 10000), Qt::TextWordWrap, detail->text());
            EXPECT_LE(needed.height(), detail->height());
            EXPECT_LE(detail->geometry().bottom(), detail->parentWidget()->height());
        }
        if (qEnvironmentVariableIsSet("BRIVO_SHOTS"))
            toaster->grab().save(qEnvironmentVariable("BRIVO_SHOTS")
                + (dark ? "/toasts-described-dark.png" : "/toasts-described.png"));
        // Both toasts must expire here, or the next pass would find more than its own two texts.
        clock.advance(AppToaster::kDuration);
    }
    Theme::instance().apply(false);
}

TEST_F(AppToasterTest, SafeFromAnyThread)
{
    std::thread worker([this] { toaster->error("Failed to duplicate file."); });
    // After the join the call has surely returned, yet nothing shows: the toast waits in the event
    // queue until the interface thread processes it.
    worker.join();
    EXPECT_TRUE(toaster->visibleTexts().isEmpty()); // posted, not yet run
    QApplication::processEvents();
    EXPECT_EQ(toaster->visibleTexts(), QStringList { "Failed to duplicate file." });
}

TEST(NotificationTexts, ConsoleLinesFollowTheConvention)
{
    const auto texts = notificationTexts();
    // Adding or removing a notification text means changing this number too.
    EXPECT_EQ(texts.size(), 27u);
    for (const NotificationText& t : texts) {
        if (!t.console)
            continue; // refusals and successes log nothing
        const QString text = QString::fromUtf8(t.text);
        if (text.contains("%1"))
            continue; // "file:open" writes its own "[] " line
        EXPECT_EQ(consoleTextFor(text).toStdString(), t.console) << t.text;
    }
    // Both texts come back unchanged, the first with its trailing colon and space.
    EXPECT_EQ(consoleTextFor("Failed to create file: "), "Failed to create file: ");
    EXPECT_EQ(consoleTextFor("Failed to save file"), "Failed to save file");
}

} // namespace
} // namespace brivo::ui
