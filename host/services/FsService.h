#pragma once

// "fs": files and folders, confined to the FsScope.
//
// Arguments: `path` (or the URI-encoded header `headers.path`), `options`
// (object or JSON text) with `baseDir` (a BaseDirectory number) for relative
// paths; rename takes `oldPath`/`newPath`, copy_file `fromPath`/`toPath`.
// Written data comes in `data` (also `contents` or `body`): a JSON binary, an
// array of byte numbers or a string of bytes.
// Results: read_text_file answers the file's bytes as a string, read_file as a
// JSON binary; read_dir a list of {name, isDirectory, isFile, isSymlink}; stat
// and lstat {isFile, isDirectory, isSymlink, size, mtime, atime, birthtime
// (milliseconds since the epoch or null), readonly, mode, ...}.
//
// Every operation runs on one worker thread, in the order the calls arrive, and
// every write goes through QSaveFile.

#include "host/HostBridge.h"
#include "host/services/FsScope.h"
#include "host/services/ServiceSupport.h"

#include <memory>

namespace brivo::host {

class FsService : public HostService {
public:
    explicit FsService(std::shared_ptr<FsScope> scope);
    ~FsService() override;

    std::string name() const override { return "fs"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    // Waits until every queued operation has answered (tests, shutdown).
    void waitForIdle();

private:
    Json run(const std::string& command, const Json& args);

    std::shared_ptr<FsScope> m_scope;
    // Last: its worker uses the scope until it is gone.
    ServiceWorker m_worker { 1 };
};

} // namespace brivo::host
