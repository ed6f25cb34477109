// One QGuiApplication for the whole test program (fonts and images need it),
// with HOME and the XDG folders in a temporary folder.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // An application made elsewhere is left alone. Both pointers then stay null and TearDown
        // has nothing to release.
        if (QCoreApplication::instance())
            return;
        home = std::make_unique<QTemporaryDir>();
        QByteArray root = home->path().toLocal8Bit();
        for (const char* sub : { "config", "data", "cache", "runtime" })
            QDir(home->path()).mkpath(sub);
        // The XDG rules want the runtime folder open to its owner only.
        QFile::setPermissions(
            home->path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The variables are set before the application is built, so that it starts up with them.
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
        // The final 0 keeps a platform already chosen by the caller.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override
    {
        // The application goes first, while its folders still exist.
        app.reset();
        home.reset();
    }

private:
    // QGuiApplication keeps references to argc and argv, so they are members that outlive it.
    int argc = 1;
    char arg0[12] = "test_render";
    char* argv[2] = { arg0, nullptr };
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QGuiApplication> app;
};

// Registered during static initialisation; GoogleTest takes ownership, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
