// The page storage file: whatever it holds, reading it never fails, and what is kept
// is written and read back alike.
#include "app/core/PageStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace brivo::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.path() + "/" + PageStorage::fileName;
    QFile::remove(path + ".damaged");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    PageStorage storage(folder.path());
    const std::optional<std::string> sidebar = storage.cookie("sidebar_state");
    const std::optional<std::string> order = storage.item("sortOrder");
    storage.setItem("fuzz", "value");
    PageStorage reread(folder.path());
    if (reread.cookie("sidebar_state") != sidebar || reread.item("sortOrder") != order
        || reread.item("fuzz") != std::optional<std::string>("value"))
        std::abort();
    return 0;
}
