/*
 * Drives the about dialog through its store, its link and its close button, inside a temporary
 * profile's window. An activated link travels from the dialog's callback to the shell service and
 * on to QDesktopServices, where a test object receives it in place of a browser.
 */
#include "app/ui/dialogs/AboutDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/Constants.h"
#include "app/ui/kit/Button.h"
#include "host/services/ShellService.h"
#include "tests/ui/dialogs/DialogTestEnv.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// Catches what the shell service hands to the system's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(AboutDialog, ShowsTheProductAndOpensTheSiteThroughTheShell)
{
    testing::Profile profile;
    app::DialogStore store;
    UrlCatcher catcher;
    // Qt calls the slot by its name, so UrlCatcher needs Q_OBJECT and the moc include at the end.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    host::ShellService shell;
    // Declared last, the dialog is destroyed first, while its parent window and store still exist.
    AboutDialog dialog(&profile.window, store, [&](const QString& url) {
        shell.invoke("open", { { "path", url.toStdString() } }, [](host::HostReply) {});
    });
    EXPECT_FALSE(dialog.isOpen());
    store.show(true);
    ASSERT_TRUE(dialog.isOpen());
    EXPECT_EQ(dialog.panel()->size(), QSize(256, 208));
    EXPECT_EQ(dialog.panel()->toolTip(), "About");
    EXPECT_EQ(dialog.findChild<QLabel*>("about-product-name")->text(), "Brivo");
    EXPECT_EQ(dialog.versionLabel()->text(), "Version 0.2.3");
    EXPECT_TRUE(dialog.link()->text().contains(QString::fromLatin1(app::WEBSITE_URL)));
    EXPECT_FALSE(dialog.findChild<QLabel*>("about-logo")->pixmap().isNull());

    Q_EMIT dialog.link()->linkActivated(QString::fromLatin1(app::WEBSITE_URL));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toString(), QString::fromLatin1(app::WEBSITE_URL));
    EXPECT_TRUE(dialog.isOpen());
    // URL handlers are process-wide, so this one is removed before the catcher goes out of scope.
    QDesktopServices::unsetUrlHandler("https");

    // Closing also goes back through the store, so both must report closed.
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(dialog.isOpen());
}

TEST(AboutDialog, NarrowWindowsGetTheWidthTheyAllow)
{
    testing::Profile profile;
    profile.window.resize(500, 500);
    app::DialogStore store;
    AboutDialog dialog(&profile.window, store, {});
    store.show(true);
    // 468 is the window's 500 less 32.
    EXPECT_EQ(dialog.panel()->width(), 468);
}

} // namespace
} // namespace brivo::ui

#include "AboutDialogTest.moc"
