/*
 * Checks how the persisted stores turn their state into JSON text under a name in a storage and
 * back, and how PageStorage keeps items and cookies in one file. The settings and editor tests run
 * on an in-memory storage: text is put in place first, because constructing a store starts its
 * read, and then the getters, the text written back and the log lines are compared. Reads are
 * answered at once unless a test holds them back, which opens the gap between construction and the
 * first read. The PageStorage tests use a real folder in a temporary home, where a new object on
 * the same folder stands for the next run.
 */
#include "CoreTestEnv.h"
#include "app/core/AppStateStore.h"
#include "app/core/EditorStore.h"
#include "app/core/PageStorage.h"
#include "app/core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

using namespace brivo::app;
using coretest::LogCapture;

namespace {

// A storage that answers reads either at once or when told to.
class MemoryStorage : public Storage {
public:
    // Public so that a test can seed it before a store exists and look at it afterwards. Looking
    // up a name with [] adds an empty text when it is absent, so a missing record shows up as a
    // failed comparison with "".
    std::map<std::string, std::string> items;
    // One name per setItem call, in order, even when the text is the same as before. Removals are
    // not recorded.
    std::vector<std::string> writes;
    bool deferReads = false;
    // Held-back reads, run by hand from the test. They point at this storage, so it has to be
    // alive when they run.
    std::vector<std::function<void()>> pendingReads;

    void getItem(const std::string& name, std::function<void(std::optional<std::string>)> done) override
    {
        // The lookup happens when the answer runs, not when the read is asked for, so a held-back
        // read sees the items of that later moment. The name and callback are copied because the
        // caller's references may be gone by then.
        auto answer = [this, name, done] {
            auto it = items.find(name);
            done(it == items.end() ? std::nullopt : std::optional<std::string>(it->second));
        };
        if (deferReads)
            pendingReads.push_back(answer);
        else
            answer();
    }
    void setItem(const std::string& name, const std::string& text) override
    {
        items[name] = text;
        writes.push_back(name);
    }
    void removeItem(const std::string& name) override { items.erase(name); }
};

// The exact text of an untouched state. It is compared as a string, so the order of the fields
// counts as well as their values.
const std::string defaultSettings = R"({"state":{"workspaceDir":null,"darkMode":false,"showGrid":false,)"
                                    R"("snapToGrid":false,"snapToObjects":false,"showSidebar":true,)"
                                    R"("exportImageOptions":{"scale":1,"dark":false,"fillBackground":true,)"
                                    R"("format":"image/png","margin":4}},"version":0})";

} // namespace

TEST(SettingsStoreTest, StoredStateIsMergedShallowlyOverTheDefaults)
{
    MemoryStorage storage;
    // There is no version, some fields are missing, and "zoomRate" is a field with no getter here.
    storage.items["settings.json"]
        = R"({"state":{"darkMode":true,"exportImageOptions":{"scale":2},"zoomRate":3}})";
    SettingsStore settings(&storage);
    EXPECT_TRUE(settings.hasHydrated());
    EXPECT_TRUE(settings.darkMode());
    EXPECT_FALSE(settings.snapToGrid());
    EXPECT_TRUE(settings.showSidebar());
    EXPECT_FALSE(settings.workspaceDir());
    // A stored record replaces the default one whole.
    EXPECT_EQ(settings.exportImageOptionsJson().dump(), R"({"scale":2})");
    EXPECT_TRUE(storage.writes.empty()) << "reading never writes";

    // The first change writes the whole merged state: missing fields appear with their defaults,
    // "zoomRate" is carried along at the end, and the export options remain {"scale":2} without
    // being filled up.
    settings.setShowSidebar(false);
    EXPECT_EQ(storage.items["settings.json"],
        R"({"state":{"workspaceDir":null,"darkMode":true,"showGrid":false,"snapToGrid":false,)"
        R"("snapToObjects":false,"showSidebar":false,"exportImageOptions":{"scale":2},"zoomRate":3},"version":0})");
}

TEST(SettingsStoreTest, OperationsWriteTheEnvelope)
{
    MemoryStorage storage;
    SettingsStore settings(&storage);
    // With nothing stored there is nothing to hydrate from, so this stays false even though the
    // read has been answered.
    EXPECT_FALSE(settings.hasHydrated());
    int changes = 0;
    settings.subscribe([&] { ++changes; });

    // Switching the snap takes the grid's visibility with it: both go from false to true and then
    // back to false, which is why the text written afterwards equals the defaults again.
    settings.toggleSnapToGrid();
    EXPECT_TRUE(settings.snapToGrid());
    EXPECT_TRUE(settings.showGrid());
    settings.toggleSnapToGrid();
    EXPECT_FALSE(settings.snapToGrid());
    EXPECT_FALSE(settings.showGrid());
    EXPECT_EQ(storage.items["settings.json"], defaultSettings);

    // Unlike a stored record at load time, options given to the setter are merged field by field:
    // only the format changes and the other four keep their values and places.
    settings.setExportImageOptions({ { "format", "image/webp" } });
    EXPECT_EQ(settings.exportImageOptionsJson().dump(),
        R"({"scale":1,"dark":false,"fillBackground":true,"format":"image/webp","margin":4})");
    settings.toggleSnapToObjects();
    settings.setWorkspaceDir("/home/u/Documents/Brivo");
    settings.setDarkMode(true);
    // One notification per operation: two grid toggles, the options, the object snap, the folder
    // and dark mode. A grid toggle changes two fields but still counts once.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(*settings.workspaceDir(), "/home/u/Documents/Brivo");
    EXPECT_TRUE(settings.snapToObjects());
    EXPECT_TRUE(settings.darkMode());
}

TEST(SettingsStoreTest, VersionRuleAndWrongTypes)
{
    struct Case {
        const char* text;
        bool used;
    };
    // Only a version that is a number other than 0 makes the text unusable. A missing version and
    // the string "1" both pass.
    const Case cases[] = {
        { R"({"state":{"darkMode":true}})", true },
        { R"({"state":{"darkMode":true},"version":0})", true },
        { R"({"state":{"darkMode":true},"version":"1"})", true },
        { R"({"state":{"darkMode":true},"version":1})", false },
        { R"({"state":{"darkMode":true},"version":-2.5})", false },
    };
    for (const Case& c : cases) {
        MemoryStorage storage;
        storage.items["settings.json"] = c.text;
        // Captured before the store is built, because a refused version is logged during
        // construction.
        LogCapture log;
        SettingsStore settings(&storage);
        EXPECT_EQ(settings.darkMode(), c.used) << c.text;
        EXPECT_EQ(log.lines.size(), c.used ? 0u : 1u) << c.text;
    }

    // Each field of the wrong type falls back alone to its default: "yes" and 1 read as false,
    // null as a shown sidebar, 7 as no folder. Inside the export options the same holds, so the
    // margin of 10 survives next to a bad scale and format.
    MemoryStorage storage;
    storage.items["settings.json"]
        = R"({"state":{"darkMode":"yes","snapToGrid":1,"showSidebar":null,"workspaceDir":7,)"
          R"("exportImageOptions":{"scale":"big","format":3,"margin":10}},"version":0})";
    SettingsStore settings(&storage);
    EXPECT_FALSE(settings.darkMode());
    EXPECT_FALSE(settings.snapToGrid());
    EXPECT_TRUE(settings.showSidebar());
    EXPECT_FALSE(settings.workspaceDir());
    ExportImageOptions options = settings.exportImageOptions();
    EXPECT_EQ(options.scale, 1);
    EXPECT_EQ(options.format, "image/png");
    EXPECT_EQ(options.margin, 10);
    // The toggle starts from what the getter reports. The stored 1 reads as false, so the result
    // is true.
    settings.toggleSnapToGrid();
    EXPECT_TRUE(settings.snapToGrid());
}

TEST(SettingsStoreTest, ExportOptionsNoControlOffersReadAsTheDefaultsAndStayInTheFile)
{
    MemoryStorage storage;
    const std::string text = R"({"state":{"exportImageOptions":{"format":"image/x-bogus","scale":1e300,)"
                             R"("margin":-1e300,"dark":true,"fillBackground":false}},"version":0})";
    storage.items["settings.json"] = text;
    SettingsStore settings(&storage);
    // Values of the right type can still be refused: the unknown format and the two extreme
    // numbers are left out of this record, while the two flags pass through.
    EXPECT_EQ(settings.exportImageOptionsJson().dump(), R"({"dark":true,"fillBackground":false})");
    // The typed form fills the three gaps with defaults, so callers get a complete set of options.
    const ExportImageOptions options = settings.exportImageOptions();
    EXPECT_EQ(options.format, "image/png");
    EXPECT_EQ(options.scale, 1);
    EXPECT_EQ(options.margin, 4);
    EXPECT_TRUE(options.dark);
    EXPECT_FALSE(options.fillBackground);
    // Refusing values affects only what is read. The stored text stays as it was, since loading
    // does not write.
    EXPECT_EQ(storage.items["settings.json"], text);
    EXPECT_TRUE(storage.writes.empty());
}

TEST(SettingsStoreTest, DamagedTextIsKeptAside)
{
    MemoryStorage storage;
    // Cut off in the middle of a word, so it cannot be parsed at all.
    storage.items["settings.json"] = R"({"state":{"darkMode":tru)";
    LogCapture log;
    SettingsStore settings(&storage);
    EXPECT_FALSE(settings.darkMode());
    // The copy exists before any change is made, so the text is kept even if the settings are
    // never saved again.
    EXPECT_EQ(storage.items["settings.json.damaged"], R"({"state":{"darkMode":tru)");
    EXPECT_TRUE(log.contains("settings.json.damaged"));
    // This save replaces the damaged text under the main name. The copy must not be touched by it.
    settings.setDarkMode(true);
    EXPECT_EQ(storage.items["settings.json.damaged"], R"({"state":{"darkMode":tru)");
}

TEST(SettingsStoreTest, TextOfAnotherVersionIsKeptAsideBeforeDefaultsReplaceIt)
{
    // Well-formed JSON, refused only for its version; it goes the same way as damaged text.
    const std::string newer = R"({"state":{"darkMode":true,"workspaceDir":"/w"},"version":2})";
    MemoryStorage storage;
    storage.items["settings.json"] = newer;
    LogCapture log;
    SettingsStore settings(&storage);
    EXPECT_FALSE(settings.darkMode());
    EXPECT_EQ(storage.items["settings.json.damaged"], newer);
    EXPECT_TRUE(log.contains("kept as settings.json.damaged"));
    settings.setShowSidebar(false);
    EXPECT_EQ(storage.items["settings.json.damaged"], newer);
    EXPECT_NE(storage.items["settings.json"], newer);
}

TEST(SettingsStoreTest, ChangesBeforeTheFirstReadNeitherOverwriteTheFileNorGetLost)
{
    MemoryStorage storage;
    storage.deferReads = true;
    storage.items["settings.json"] = R"({"state":{"darkMode":true,"workspaceDir":"/w"},"version":0})";
    SettingsStore settings(&storage);
    bool read = false;
    settings.whenRead([&] { read = true; });
    // Made while the stored state is still unknown. Writing now would put defaults over the folder
    // and dark mode in the file, so the change has to wait.
    settings.toggleSnapToObjects();
    EXPECT_TRUE(storage.writes.empty());
    ASSERT_EQ(storage.pendingReads.size(), 1u);
    // The stored state arrives and the earlier change is applied on top of it: dark mode and the
    // folder come from the file, the object snap from the toggle.
    storage.pendingReads[0]();
    EXPECT_TRUE(read);
    EXPECT_TRUE(settings.darkMode());
    EXPECT_TRUE(settings.snapToObjects());
    EXPECT_EQ(*settings.workspaceDir(), "/w");
    // The seeded text has darkMode before workspaceDir. Finding them the other way round shows
    // that the store wrote its own text after the read.
    EXPECT_NE(
        storage.items["settings.json"].find(R"("workspaceDir":"/w","darkMode":true)"), std::string::npos);
}

TEST(EditorStoreTest, OnlyTheWorkingFileIsStored)
{
    MemoryStorage storage;
    EditorStore editor(&storage);
    const Json entry = { { "name", "a" }, { "fullPath", "/w/Drafts/a.brivo" }, { "isDirectory", false },
        { "mtime", "2026-12-16T04:05:06.000Z" } };
    editor.setWorkingFile(entry, nullptr);
    editor.setModified(true);
    editor.setScale(2);
    editor.setActiveHandler("Rectangle");
    editor.setSelection({});
    // One write for each of the five setters, including those whose value is not part of the
    // stored text.
    EXPECT_EQ(storage.writes.size(), 5u) << "every change writes";
    const std::string stored = storage.items["editor"];
    EXPECT_EQ(stored, R"({"state":{"workingFile":)" + entry.dump() + R"(},"version":0})");

    // A second store on the same storage plays the next run: only the working file comes back, the
    // rest starts from its defaults.
    EditorStore again(&storage);
    EXPECT_EQ(again.workingFile(), entry);
    EXPECT_EQ(*again.workingFilePath(), "/w/Drafts/a.brivo");
    EXPECT_FALSE(again.modified());
    EXPECT_EQ(again.scale(), 1);
    EXPECT_FALSE(again.activeHandler());

    // A path that is not a string reads as no path at all.
    storage.items["editor"] = R"({"state":{"workingFile":{"fullPath":5}},"version":0})";
    EditorStore odd(&storage);
    EXPECT_FALSE(odd.workingFilePath());
}

TEST(AppStateStoreTest, StartsUnknownAndIsNeverStored)
{
    // It is built without a storage, so its values last only as long as the object.
    AppStateStore state;
    EXPECT_EQ(state.platform(), "unknown");
    EXPECT_FALSE(state.appReady());
    state.setPlatform("linux");
    state.setShowSettings(true);
    EXPECT_EQ(state.platform(), "linux");
    EXPECT_TRUE(state.showSettings());
}

TEST(PageStorageTest, KeepsItemsAndCookiesAcrossRunsAndADamagedFileAside)
{
    coretest::TempHome home;
    const QString folder = home.path() + "/data/app.brivo";
    {
        PageStorage storage(folder);
        storage.setItem("editor", R"({"state":{"workingFile":null},"version":0})");
        storage.setCookie("sidebar_state", "true");
    }
    {
        // The first object is gone, so these values can only come from the file.
        PageStorage storage(folder);
        EXPECT_EQ(*storage.item("editor"), R"({"state":{"workingFile":null},"version":0})");
        EXPECT_EQ(*storage.cookie("sidebar_state"), "true");
        storage.removeItem("editor");
        EXPECT_FALSE(storage.item("editor"));
    }
    QFile file(folder + "/page-storage.json");
    // Replaces the good file with JSON that breaks off, which the next object meets when it is
    // built.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"items\":");
    file.close();
    LogCapture log;
    PageStorage damaged(folder);
    EXPECT_FALSE(damaged.cookie("sidebar_state"));
    // This writes a fresh file under the main name; the broken bytes must still be found in the
    // copy.
    damaged.setItem("styles", "{}");
    QFile aside(folder + "/page-storage.json.damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{\"items\":");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PageStorageTest, TheFileIsWrittenOnlyWhenWhatItHoldsChangesOrItsLastWriteFailed)
{
    coretest::TempHome home;
    const QString folder = home.path() + "/data/app.brivo";
    const QString path = folder + "/page-storage.json";
    PageStorage storage(folder);
    storage.setItem("editor", "a");
    storage.setCookie("sidebar_state", "true");
    ASSERT_TRUE(QFile::exists(path));

    // Taken away behind its back: the same texts again do not bring it back.
    QFile::remove(path);
    // The new text is compared with what is held in memory, not with the disk, so the missing file
    // goes unnoticed.
    storage.setItem("editor", "a");
    storage.setCookie("sidebar_state", "true");
    EXPECT_FALSE(QFile::exists(path));
    storage.setItem("editor", "b");
    EXPECT_EQ(*PageStorage(folder).cookie("sidebar_state"), "true") << "a change writes everything";
    EXPECT_EQ(*PageStorage(folder).item("editor"), "b");

    // A write that failed is made again by the next change, even to the same text.
    QFile::remove(path);
    QDir(folder).removeRecursively();
    // A plain file on the folder's path makes it impossible to create anything below it, which
    // forces the write to fail.
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly)) << "a file where the folder should be";
    {
        LogCapture log;
        storage.setItem("editor", "c");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    QFile::remove(folder);
    // Neither the folder nor the blocking file exists now, so this write has to create the folder
    // too.
    storage.setItem("editor", "c");
    EXPECT_EQ(*PageStorage(folder).item("editor"), "c");
}
