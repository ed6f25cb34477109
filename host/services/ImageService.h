#pragma once

// "image": decoded images kept behind handles. "from_bytes" {bytes} and
// "from_path" {path} decode a PNG, JPEG, WebP, ... file; "new" {rgba, width,
// height} wraps raw pixels; "rgba" {rid} answers the RGBA bytes, "size" {rid}
// {width, height}. Handles end with "plugin:resources|close".

#include "host/HostBridge.h"
#include "host/services/ResourceHandles.h"

#include <QImage>
#include <memory>

namespace brivo::host {

class FsScope;

class ImageResource : public HostResource {
public:
    explicit ImageResource(QImage image)
        : image(std::move(image))
    { }
    QImage image;
};

// The image in `value`: a handle number, {rid}, encoded bytes, or {rgba, width, height}.
QImage imageFromJson(const Json& value);

class ImageService : public HostService {
public:
    explicit ImageService(std::shared_ptr<FsScope> scope);

    std::string name() const override { return "image"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

private:
    std::shared_ptr<FsScope> m_scope;
};

} // namespace brivo::host
