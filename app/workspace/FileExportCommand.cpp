// Exporting the page, or some of its shapes, as an image into Downloads.

#include "app/workspace/FileCommands.h"
#include "app/workspace/WorkspaceApi.h"

namespace brivo::workspace {

namespace {
QString extensionOf(const std::string& format)
{
    if (format == "image/jpeg")
        return ".jpg";
    if (format == "image/webp")
        return ".webp";
    if (format == "image/svg+xml")
        return ".svg";
    return ".png";
}
} // namespace

Task<QByteArray> FileCommands::exportImage(ExportRequest request)
{
    // No failure guard: the export dialog reports what went wrong.
    QByteArray data = m_session.exportImage(request);
    auto working = m_session.workingFile();
    const QString name = working ? working->name : QString("Brivo");
    QString folder = co_await m_api.downloadsFolder();
    // A fresh account has no Downloads folder until something makes it.
    const bool present = co_await m_api.existsFile(folder);
    if (!present)
        co_await m_api.makeDir(folder);
    if (request.format == "image/svg+xml")
        co_await m_api.createUniqueFile(folder, name, extensionOf(request.format), data.toStdString());
    else
        co_await m_api.createUniqueBinaryFile(
            folder, name, extensionOf(request.format), std::vector<std::uint8_t>(data.begin(), data.end()));
    co_return data;
}

} // namespace brivo::workspace
