/*
 * Writes the input to a state file, reads it back as window records and turns each into JSON
 * again.
 */
#include "host/WindowState.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closing flushes the buffered bytes before the path is opened again for reading.
    file.close();
    const brivo::host::WindowStateRecords records = brivo::host::WindowStateFile::read(path);
    for (const auto& [label, record] : records)
        (void)record.toJson();
    return 0;
}
