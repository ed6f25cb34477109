/*
 * Drives real Qt dialogs the way a user would. The answer helper starts a command, finds the
 * dialog it put on screen, lets the test click or close it, and then waits for the reply. This
 * works because invoke returns while the dialog is still open. The scope is shared between test
 * and service, so the effect of picking a folder can be read from it directly.
 */
#include "host/services/DialogService.h"

#include "ServiceTestSupport.h"
#include "host/services/FsScope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace brivo::host;

namespace {

// Polls the top-level widgets until a visible one of type T appears, and returns nullptr if the
// wait ends without one. Hidden dialogs are skipped, so one that was closed but not yet deleted is
// not taken for the new one. If several match, the last in the list wins.
template <class T> T* openDialog()
{
    T* found = nullptr;
    test::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
                found = d;
        }
        return found != nullptr;
    });
    return found;
}

class DialogServiceTest : public ::testing::Test {
protected:
    test::TempHome home;
    QWidget parent;
    std::shared_ptr<FsScope> scope = std::make_shared<FsScope>();
    // Declared after scope and parent because its initialiser uses both; it is also destroyed
    // before them.
    DialogService service { scope, &parent };

    void SetUp() override { parent.show(); }

    // Starts the command, lets `act` answer the dialog, and returns the answer.
    template <class T>
    HostReply answer(const std::string& command, const Json& args, const std::function<void(T*)>& act)
    {
        // The callback holds its own reference to this slot, so the slot lives as long as the
        // callback does.
        auto reply = std::make_shared<std::optional<HostReply>>();
        service.invoke(command, args, [reply](HostReply r) { *reply = std::move(r); });
        T* dialog = openDialog<T>();
        EXPECT_NE(dialog, nullptr) << command;
        // Without a dialog there is nothing to act on; the failure is already recorded and the
        // reply is still awaited.
        if (dialog)
            act(dialog);
        test::waitFor([&] { return reply->has_value(); });
        EXPECT_TRUE(reply->has_value()) << command;
        return reply->value_or(HostReply::reject("no answer"));
    }
};

// Compares the whole label, so a text with an "&" shortcut marker in it would not match. Returns
// nullptr when no button fits.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST_F(DialogServiceTest, ConfirmAnswersTrueOnlyForOk)
{
    const Json args = { { "message", "A new version has been downloaded. Restart to apply the update?" },
        { "title", "0.3.0" }, { "okButtonLabel", "Restart" }, { "cancelButtonLabel", "Later" } };
    HostReply yes = answer<QMessageBox>("confirm", args, [](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "0.3.0");
        ASSERT_NE(buttonWithText(box, "Restart"), nullptr);
        buttonWithText(box, "Restart")->click();
    });
    EXPECT_EQ(yes.value, true);
    HostReply no = answer<QMessageBox>(
        "confirm", args, [](QMessageBox* box) { buttonWithText(box, "Later")->click(); });
    EXPECT_EQ(no.value, false);
    // Closing the dialog without a button counts as a no: the reply is the value false, not an
    // error. This call also leaves out both button labels, so they are optional.
    HostReply escaped = answer<QMessageBox>("confirm",
        { { "message", "Delete?" }, { "title", "Empty Trash" } }, [](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(escaped.value, false);
}

TEST_F(DialogServiceTest, PickedFolderJoinsTheScope)
{
    const QString picked = home.path() + "/Elsewhere/Workspace";
    QDir().mkpath(picked);
    // Refused before the dialog, so the same check after it shows that the pick is what admitted
    // the folder.
    EXPECT_FALSE(scope->isAllowed(picked + "/a.brivo"));
    const Json args = { { "options",
        { { "directory", true }, { "multiple", false }, { "title", "Select Workspace Folder" } } } };
    HostReply chosen = answer<QFileDialog>("open", args, [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select Workspace Folder");
        dialog->setDirectory(picked);
        dialog->selectFile(picked);
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(chosen.ok) << chosen.errorText();
    EXPECT_EQ(chosen.value, picked.toStdString());
    EXPECT_TRUE(scope->isAllowed(picked + "/a.brivo"));

    HostReply cancelled = answer<QFileDialog>("open", args, [](QFileDialog* dialog) { dialog->reject(); });
    // Cancelling is a successful reply with a null value, which callers must tell apart from a
    // chosen path.
    EXPECT_TRUE(cancelled.ok);
    EXPECT_TRUE(cancelled.value.is_null());
}

} // namespace
