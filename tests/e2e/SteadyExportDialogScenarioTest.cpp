// The export dialog stands still while its confirmation shows: a click aimed at a format
// right after exporting lands on that format.

#include "Program.h"
#include "app/ui/dialogs/ExportImageDialog.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Tabs.h"
#include "host/MainWindow.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Notes where the SVG tab, the scale tab "2" and the Export button sit, exports, and compares
// their places once the confirmation is visible. The round runs twice in one Program, the second
// time after the dark key. Each round must therefore end with PNG chosen, the dialog closed and
// the confirmation gone, because the next one opens the dialog again.
TEST(SteadyExportDialogScenario, TheRowsKeepTheirPlacesWhileTheMessageShows)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    p.key(Qt::Key_R);
    p.drag({ 200, 150 }, { 320, 230 });

    for (const bool dark : { false, true }) {
        if (dark)
            p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        p.key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        // Looked up afresh on each poll, since the dialog may not exist until the key has been
        // handled.
        ui::ExportImageDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = p.window().findChild<ui::ExportImageDialog*>();
                return dialog && dialog->isOpen();
            },
            3000));
        Program::settle();
        QWidget* svg = dialog->formatTabs()->trigger("image/svg+xml");
        QWidget* two = dialog->scaleTabs()->trigger("2");
        ASSERT_TRUE(svg && two);
        // Places are measured in the window and not in the dialog, so a shift of the dialog as a
        // whole, such as being centred again after growing, counts as movement too.
        const QPoint svgAt = svg->mapTo(&p.window(), QPoint(0, 0));
        const QPoint twoAt = two->mapTo(&p.window(), QPoint(0, 0));
        const QPoint exportAt = dialog->exportButton()->mapTo(&p.window(), QPoint(0, 0));

        p.clickWidget(*dialog->exportButton());
        QWidget* message = p.find<QWidget>("export-image-exported");
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return message->isVisible(); }, 10000)) << "the confirmation shows";
        Program::settle();
        EXPECT_EQ(svg->mapTo(&p.window(), QPoint(0, 0)), svgAt) << "the formats moved";
        EXPECT_EQ(two->mapTo(&p.window(), QPoint(0, 0)), twoAt) << "the scales moved";
        EXPECT_EQ(dialog->exportButton()->mapTo(&p.window(), QPoint(0, 0)), exportAt) << "Export moved";
        p.window().grab().save(QDir::currentPath()
            + (dark ? "/export-dialog-message-dark.png" : "/export-dialog-message-light.png"));

        // The click meant for SVG chooses SVG.
        p.clickWidget(*svg);
        EXPECT_EQ(dialog->formatTabs()->value().toStdString(), "image/svg+xml")
            << "the click landed elsewhere";
        // With SVG left chosen, the check above could hold in the dark round even if that round's
        // click had missed.
        p.clickWidget(*dialog->formatTabs()->trigger("image/png"));
        p.key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isOpen(); }, 3000));
        // The next export writes again only after the confirmation is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isExported(); }, 10000));
    }
}

} // namespace
} // namespace brivo::e2e
