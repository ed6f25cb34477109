#include "app/ui/files/ThumbnailLoader.h"

#include "FilesTestEnv.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/files/InfiniteScrollArea.h"
#include "app/workspace/ExplorerStore.h"
#include "engine/model/AddressSanitizer.h"
#include "tests/OutsidePictures.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace brivo::ui {
namespace {

struct ThumbnailLoaderTest : ::testing::Test, testing::FilesEnv {
    workspace::FileEntry entryOf(const QString& path)
    {
        auto task = workspace->api.getFileEntry(path);
        EXPECT_TRUE(wait([&] { return task.isDone(); }));
        return task.result();
    }
};

TEST_F(ThumbnailLoaderTest, CacheHoldsOnlyPixelsWithinItsBytesAndRebuildsWhatItDropped)
{
    ThumbnailLoader loader(&workspace->api);
    ThumbnailLook look;
    look.box = QSize(256, 192);
    // Room for two of these pictures (at most 256 x 192 x 4 bytes each), not three.
    loader.setCacheBytes(2 * 256 * 192 * 4 + 1000);
    QObject receiver;
    std::vector<workspace::FileEntry> entries;
    int answered = 0;
    for (int i = 0; i < 4; ++i) {
        const QString path = drafts() + QStringLiteral("/Doc %1.brivo").arg(i);
        writeDocument(path, testing::documentWithRectangle(100 + 20 * i));
        entries.push_back(entryOf(path));
        loader.request(entries.back(), look, &receiver, [&](const ThumbnailLoader::Result& result) {
            EXPECT_TRUE(result.ok);
            EXPECT_FALSE(result.image.isNull());
            ++answered;
        });
    }
    ASSERT_TRUE(wait([&] { return answered == 4; }));
    EXPECT_EQ(loader.buildCount(), 4);
    EXPECT_LE(loader.cachedBytes(), 2 * 256 * 192 * 4 + 1000);
    EXPECT_GT(loader.cachedBytes(), 0);
    // Two workers finish in either order: which pictures stay depends on it, not how many.
    int kept = -1, dropped = -1;
    for (int i = 0; i < 4; ++i)
        (loader.isCached(entries[i], look) ? kept : dropped) = i;
    ASSERT_GE(kept, 0) << "the cache keeps what fits";
    ASSERT_GE(dropped, 0) << "and drops what does not";

    // A kept picture answers at once; a dropped one is built again.
    bool atOnce = false;
    loader.request(entries[kept], look, &receiver, [&](const ThumbnailLoader::Result&) { atOnce = true; });
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(loader.buildCount(), 4);
    bool again = false;
    loader.request(
        entries[dropped], look, &receiver, [&](const ThumbnailLoader::Result& r) { again = r.ok; });
    ASSERT_TRUE(wait([&] { return again; }));
    EXPECT_EQ(loader.buildCount(), 5);

    // Another look is another picture: the dark one is drawn on its own.
    ThumbnailLook dark = look;
    dark.dark = true;
    EXPECT_FALSE(loader.isCached(entries[0], dark));
}

TEST_F(ThumbnailLoaderTest, PicturesNamingOutsideFilesOpenNothingOnTheWorkers)
{
    brivo::testing::OutsideFiles files;
    ThumbnailLoader loader(&workspace->api);
    QObject receiver;
    std::vector<ThumbnailLoader::Result> results;
    for (const brivo::testing::OutsideFiles::Case& c : files.cases()) {
        const QString path = drafts() + '/' + QString::fromStdString(c.name) + ".brivo";
        writeDocument(path,
            R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"Page","children":[)"
            R"({"type":"Image","id":"i","left":0,"top":0,"width":400,"height":400,"imageWidth":40,)"
            R"("imageHeight":40,"imageData":"data:image/svg+xml;base64,)"
                + c.svg.toBase64() + R"("}]}]})");
        loader.request(entryOf(path), {}, &receiver,
            [&](const ThumbnailLoader::Result& result) { results.push_back(result); });
    }
    ASSERT_TRUE(wait([&] { return results.size() == files.cases().size(); }));
    for (const ThumbnailLoader::Result& result : results) {
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(brivo::testing::showsRed(result.image));
    }
    EXPECT_FALSE(files.pipeOpened());
}

TEST_F(ThumbnailLoaderTest, CardsThatLeaveTheViewDropTheirWork)
{
    for (int i = 0; i < 50; ++i)
        writeDocument(ws + QStringLiteral("/Many/Doc %1.brivo").arg(i, 3, 10, QLatin1Char('0')));
    refreshFolders();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* grid = new FileGrid(context(), &window);
    row->addWidget(grid);
    window.resize(1024, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    showFolder(ws + "/Many");
    ASSERT_TRUE(wait([&] { return grid->cards().size() == 50; }));
    // Straight to the end, before the first cards' documents are read.
    QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(wait([&] { return grid->thumbnails().pendingCount() == 0; }));
    int loaded = 0;
    for (FileCard* card : grid->cards())
        loaded += card->thumbnailState() == FileCard::Thumbnail::Loaded;
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(grid->cards().front()->thumbnailState(), FileCard::Thumbnail::Idle);
    // Only the documents already being read when the view moved were built besides.
    EXPECT_LE(grid->thumbnails().buildCount(), loaded + ThumbnailLoader::inFlight);
}

TEST_F(ThumbnailLoaderTest, ALoaderGoneWhileItsWorkersDrawLeavesNothingBehind)
{
    QObject receiver;
    bool answered = false;
    {
        ThumbnailLoader loader(&workspace->api);
        for (int i = 0; i < 3; ++i) {
            const QString path = drafts() + QStringLiteral("/Doc %1.brivo").arg(i);
            writeDocument(path, testing::documentWithRectangle(100 + 20 * i));
            loader.request(
                entryOf(path), {}, &receiver, [&](const ThumbnailLoader::Result&) { answered = true; });
        }
        // Until the first document went to a worker.
        ASSERT_TRUE(wait([&] { return loader.buildCount() > 0 || answered; }));
    }
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents();
}

// Measures glibc's heap; under the address sanitizer its own allocator holds every freed
// block for a while and glibc's trim has no arenas to walk.
#if defined(__GLIBC__) && !defined(BRIVO_ADDRESS_SANITIZER)
double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A page of small shapes, each of a colour no other document uses. A number too long for
// 64 bits sends the text through the slower reader, which builds a JSON tree first.
std::string manyColouredShapes(int shapes, int firstColour, bool viaJsonTree = false)
{
    std::string text = R"({"type":"Doc","id":"d",)";
    if (viaJsonTree)
        text += R"("serial":123456789012345678901234567890,)";
    text += R"("children":[{"type":"Page","id":"p","name":"Page","children":[)";
    for (int i = 0; i < shapes; ++i) {
        text += QStringLiteral(R"(%1{"type":"%2","id":"s%3","left":%4,"top":%5,"width":30,"height":20,)"
                               R"("fillColor":"#%6","strokeColor":"#1e1f24"})")
                    .arg(i ? "," : "")
                    .arg(i % 2 ? "Ellipse" : "Rectangle")
                    .arg(i)
                    .arg(i * 37 % 4000)
                    .arg(i * 53 % 3000)
                    .arg(firstColour + i, 6, 16, QLatin1Char('0'))
                    .toStdString();
    }
    return text + "]}]}";
}

TEST(ThumbnailMemory, ADocumentDrawnOnAWorkerGivesItsMemoryBackSaveWhatItsColoursKeep)
{
    for (const bool viaJsonTree : { false, true }) {
        // A worker thread as the loader's: it draws, drops the document and trims its heap.
        double grownMb = 0;
        std::thread worker([&] {
            auto draw = [](const std::string& text) {
                ASSERT_TRUE(renderFirstPage(text, {}));
                malloc_trim(0);
            };
            draw(manyColouredShapes(10, 0x100000, viaJsonTree));
            const double before = residentMb();
            // Each distinct colour is kept for good, some tens of bytes; all else goes.
            draw(manyColouredShapes(80000, viaJsonTree ? 0x300000 : 0x200000, viaJsonTree));
            grownMb = residentMb() - before;
        });
        worker.join();
        EXPECT_LT(grownMb, 32) << "80,000 colours kept, and the document's memory with them"
                               << (viaJsonTree ? " (through the JSON tree)" : "");
    }
}
#endif

} // namespace
} // namespace brivo::ui
