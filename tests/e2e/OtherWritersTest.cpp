// The running program beside other programs that write its files: a sync folder or a
// script replaces the open document by writing a new file and renaming it over the old.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/workspace/AutoSaver.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

struct OtherWriters : ::testing::Test {
    Home home;
    TestClock clock;

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What a sync client or a script does: a whole new file, renamed over the old one.
    static void replaceAsAnotherProgram(const QString& path, const QByteArray& bytes)
    {
        const QString temporary = path + ".partial";
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_EQ(
            std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    }

    // The file's document with its page renamed: a version only the other program made.
    static QByteArray theirVersion(const QString& path)
    {
        Json doc = readDocument(path);
        doc["children"][0]["name"] = "Their page";
        return QByteArray::fromStdString(doc.dump());
    }

    static void drawRectangle(Program& p, QPoint offset = {})
    {
        ASSERT_TRUE(p.chooseTool("Rectangle"));
        const QPoint at = p.canvas().rect().center() + offset;
        const std::size_t before = p.page().children.size();
        p.drag(at, at + QPoint(80, 60));
        ASSERT_EQ(p.page().children.size(), before + 1);
    }

    // Lets the idle time pass and waits until the saver has written the edits somewhere.
    bool waitForSave(Program& p)
    {
        clock.now += workspace::AUTOSAVE_IDLE_TIME + 1;
        return QTest::qWaitFor([&] { return !p.app().stores().editor.modified(); }, 5000);
    }
};

TEST_F(OtherWriters, AReplacedFileWithUnsavedEditsKeepsBothVersionsAndSaysWhere)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    ASSERT_TRUE(p.waitForAutoSave());
    const QString file = p.workingFile();

    // An edit here, then the other program's version arrives before it is saved.
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p, QPoint(-150, -100)));
    const QByteArray theirs = theirVersion(file);
    ASSERT_NO_FATAL_FAILURE(replaceAsAnotherProgram(file, theirs));
    ASSERT_TRUE(waitForSave(p)) << p.toasts().join(" | ").toStdString();

    EXPECT_EQ(read(file), theirs) << "the other program's version was written over";
    const QString copy = QFileInfo(file).absolutePath() + "/" + QFileInfo(file).completeBaseName()
        + " (conflicting copy).brivo";
    ASSERT_TRUE(QFileInfo::exists(copy))
        << QDir(QFileInfo(file).absolutePath()).entryList().join(", ").toStdString();
    const Json mine = readDocument(copy);
    EXPECT_EQ(shapesOf(mine).size(), 2u);
    EXPECT_EQ(mine["children"][0].value("name", ""), "Page");
    // The user is told, with both places named.
    const QString told = "Another program changed \"" + QFileInfo(file).completeBaseName() + "\"";
    const qsizetype at = p.toasts().indexOf(told);
    ASSERT_GE(at, 0) << p.toasts().join(" | ").toStdString();
    EXPECT_TRUE(p.toastDescriptions()[at].contains(file));
    EXPECT_TRUE(p.toastDescriptions()[at].contains(copy));
    // Work goes on in the copy; the other version is not met again.
    EXPECT_EQ(p.workingFile(), copy);
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p, QPoint(150, 100)));
    ASSERT_TRUE(waitForSave(p));
    EXPECT_EQ(shapesOf(readDocument(copy)).size(), 3u);
    EXPECT_EQ(read(file), theirs);
}

TEST_F(OtherWriters, AReplacedFileWithoutEditsIsShownAsItIsNow)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    ASSERT_TRUE(p.waitForAutoSave());
    const QString file = p.workingFile();

    const QByteArray theirs = theirVersion(file);
    ASSERT_NO_FATAL_FAILURE(replaceAsAnotherProgram(file, theirs));
    // Nothing edited here: the window shows their version without a word from the user.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.page().name == "Their page"; }, 5000))
        << p.toasts().join(" | ").toStdString();
    EXPECT_FALSE(p.app().stores().editor.modified());
    EXPECT_EQ(read(file), theirs);
    EXPECT_TRUE(
        p.toasts().contains("Another program changed \"" + QFileInfo(file).completeBaseName() + "\""));

    // The next edit builds on their version and is saved into the same file.
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p, QPoint(-150, -100)));
    ASSERT_TRUE(waitForSave(p));
    EXPECT_EQ(p.workingFile(), file);
    const Json saved = readDocument(file);
    EXPECT_EQ(saved["children"][0].value("name", ""), "Their page");
    EXPECT_EQ(shapesOf(saved).size(), 2u);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({ "*conflicting*" }).size(), 0);
}

// A sync client that writes the same bytes back (a new file, a new time) changed nothing.
TEST_F(OtherWriters, TheSameTextWrittenAgainIsNoOtherVersion)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    ASSERT_TRUE(p.waitForAutoSave());
    const QString file = p.workingFile();
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p, QPoint(-150, -100)));
    ASSERT_NO_FATAL_FAILURE(replaceAsAnotherProgram(file, read(file)));
    ASSERT_TRUE(waitForSave(p));
    EXPECT_EQ(p.workingFile(), file);
    EXPECT_EQ(shapesOf(readDocument(file)).size(), 2u);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({ "*conflicting*" }).size(), 0);
    EXPECT_FALSE(p.toasts().join(" ").contains("Another program"));
}

} // namespace
} // namespace brivo::e2e
