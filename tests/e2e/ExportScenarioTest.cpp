// Exporting a drawing as a person does: the export dialog opened with its keys, a PNG at
// two scales and an SVG written into Downloads under the document's name, a copy on the
// clipboard; each file decodes and shows the shapes.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/dialogs/ExportImageDialog.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Tabs.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/ImageFactoryHandler.h"
#include "engine/model/shapes/Page.h"
#include "host/MainWindow.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

using ui::ExportImageDialog;

// Draws three shapes, exports them through the dialog and reads every result back with Qt's own
// decoders. One test goes through both formats, two scales and the clipboard; the other takes the
// Downloads folder away and then blocks it. Both rely on the dialog's exported state, which stays
// set for a while after a success and has to clear before the next export can be judged. This
// colour fills the inserted picture, so finding it in a result shows that the picture came
// through.
const QColor pictureColor(0xd0, 0x30, 0x90);

struct ExportScenario : ::testing::Test {
    Home home;
    TestClock clock;
    // Declared after the home and the clock because it is built from them; members are destroyed
    // in reverse, so it also goes first. It is not started until drawSomething runs.
    Program p { home, clock };

    // A new document with a rectangle, an ellipse and a picture, drawn with the tool keys.
    void drawSomething()
    {
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.openNewFile());
        p.key(Qt::Key_R);
        p.drag({ 200, 150 }, { 320, 230 });
        p.key(Qt::Key_O);
        p.drag({ 360, 150 }, { 480, 230 });
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(pictureColor);
        const QString picture = home.path() + "/picture.png";
        ASSERT_TRUE(image.save(picture));
        auto* tool = dynamic_cast<ImageFactoryHandler*>(p.editor().getHandler("Image"));
        ASSERT_NE(tool, nullptr);
        // Answers for the file dialog from the event loop, so the path and the callback are held
        // by value until then.
        tool->chooser
            = [picture](Editor&, const ImageFileFilter&, std::function<void(std::optional<ImageFile>)> done) {
                  QTimer::singleShot(0, [done, picture] { done(ImageFile::fromPath(picture)); });
              };
        p.key(Qt::Key_I);
        // The rectangle, the ellipse and the picture; the last arrives some time after the key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.page().children.size() == 3u; }, 5000));
        p.key(Qt::Key_Escape);
    }

    ExportImageDialog* openDialog()
    {
        p.key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        // Built as it first opens.
        ExportImageDialog* dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    // Looked up again on each poll, because the dialog may not exist yet when the
                    // keys are pressed, and once built it can exist while closed.
                    dialog = p.window().findChild<ExportImageDialog*>();
                    return dialog && dialog->isOpen();
                },
                3000)) {
            // ASSERT macros need a void function, so this one records the failure and returns null
            // for the caller to check.
            ADD_FAILURE() << "Ctrl+Shift+E opens the export dialog";
            return nullptr;
        }
        return dialog;
    }

    // Clicks Export and waits for the file it writes.
    QString exportOnce(ExportImageDialog& dialog, const QStringList& before)
    {
        const QDir downloads(home.downloads());
        p.clickWidget(*dialog.exportButton());
        QString written;
        (void)QTest::qWaitFor(
            [&] {
                // A name missing from the earlier list counts as the new file, so callers must
                // pass every file already exported.
                for (const QString& name : downloads.entryList(QDir::Files))
                    if (!before.contains(name))
                        written = downloads.filePath(name);
                // The file can show up before it is complete; waiting for the dialog as well keeps
                // a half-written one from being read.
                return !written.isEmpty() && dialog.isExported();
            },
            10000);
        if (written.isEmpty())
            ADD_FAILURE() << "nothing written: " << p.toasts().join(" | ").toStdString();
        return written;
    }
};

TEST_F(ExportScenario, PngAtTwoScalesAndSvgIntoDownloadsAndACopyOnTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    // Drops only the last extension, so dots inside the document's name stay.
    const QString name = QFileInfo(p.workingFile()).completeBaseName();
    ExportImageDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    const QString png = exportOnce(*dialog, {});
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(QFileInfo(png).fileName(), name + ".png") << "named after the document";
    const QImage once(png);
    ASSERT_FALSE(once.isNull()) << "a PNG that decodes";
    EXPECT_TRUE(hasColor(once, pictureColor)) << "the picture is in it";
    EXPECT_GE(ui::testing::distinctColors(once, 6), 6) << "and the drawn shapes";
    // Wide enough for all three shapes side by side.
    EXPECT_GE(once.width(), int(280 / p.editor().getScale()));

    // Twice the scale: a new file, twice the size.
    ASSERT_NO_FATAL_FAILURE(p.clickWidget(*dialog->scaleTabs()->trigger("2")));
    // Without this wait the confirmation of the first export could be taken for that of the
    // second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isExported(); }, 5000))
        << "the button is free again after its confirmation";
    const QString twice = exportOnce(*dialog, { QFileInfo(png).fileName() });
    ASSERT_FALSE(twice.isEmpty());
    EXPECT_NE(twice, png) << "an earlier export is never overwritten";
    const QImage big(twice);
    // Two pixels of slack for rounding at the edges.
    EXPECT_NEAR(big.width(), 2 * once.width(), 2);
    EXPECT_NEAR(big.height(), 2 * once.height(), 2);

    // SVG: no copy, and a file a renderer reads.
    ASSERT_NO_FATAL_FAILURE(p.clickWidget(*dialog->formatTabs()->trigger("image/svg+xml")));
    EXPECT_FALSE(dialog->copyButton()->isEnabled()) << "an SVG is not copied";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isExported(); }, 5000));
    const QString svg = exportOnce(*dialog, { QFileInfo(png).fileName(), QFileInfo(twice).fileName() });
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_EQ(QFileInfo(svg).fileName(), name + ".svg");
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid()) << "the SVG parses";
    QImage drawn(renderer.defaultSize(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    // Painting has to end before the image is read.
    painter.end();
    EXPECT_TRUE(hasColor(drawn, pictureColor)) << "the picture is in the SVG";
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    EXPECT_TRUE(svgText.contains("<path")) << "the rectangle and ellipse are drawn as paths";

    // Back to PNG at 1x for the clipboard.
    ASSERT_NO_FATAL_FAILURE(p.clickWidget(*dialog->formatTabs()->trigger("image/png")));
    // The copy is compared with the first PNG, which was made at 1x, so the scale has to go back
    // too.
    ASSERT_NO_FATAL_FAILURE(p.clickWidget(*dialog->scaleTabs()->trigger("1")));
    // Emptied first, so an image found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    p.clickWidget(*dialog->copyButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QGuiApplication::clipboard()->image().isNull(); }, 10000))
        << p.toasts().join(" | ").toStdString();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), once.size());
    EXPECT_TRUE(hasColor(copied, pictureColor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isCopied(); }, 3000));

    // The options are the person's own from now on.
    const app::Json options = p.app().stores().settings.exportImageOptionsJson();
    // PNG was chosen last, after SVG, so this also shows that the latest choice is the one stored.
    EXPECT_EQ(options.value("format", ""), "image/png");
    p.key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isOpen(); }, 3000)) << "Escape closes the dialog";
}

TEST_F(ExportScenario, AFreshAccountGetsItsDownloadsFolderAndAFailedWriteSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    ASSERT_TRUE(QDir(home.downloads()).removeRecursively());
    ExportImageDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const QString png = exportOnce(*dialog, {});
    ASSERT_FALSE(png.isEmpty()) << "the missing folder is made";
    EXPECT_EQ(QFileInfo(png).dir().absolutePath(), QDir(home.downloads()).absolutePath());

    // A file where the folder should be: nothing can be written, and the message says why.
    ASSERT_TRUE(QDir(home.downloads()).removeRecursively());
    // With a plain file at this path the folder can neither be made nor written into.
    QFile blocker(home.downloads());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The earlier success has to fade first, or the last check could not tell it from a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isExported(); }, 5000));
    p.clickWidget(*dialog->exportButton());
    QString shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Other messages may be on screen too, so only the one with this beginning is picked.
            for (const QString& text : p.toasts())
                if (text.startsWith("Failed to export image."))
                    shown = text;
            return !shown.isEmpty();
        },
        10000));
    // The system's own reason has to reach the person, not just the general message.
    EXPECT_TRUE(shown.contains("Not a directory")) << shown.toStdString();
    EXPECT_FALSE(dialog->isExported());
}

} // namespace
} // namespace brivo::e2e
