/*
 * Decides whether a path belongs to a folder and whether a name can be used in one. Containment is
 * judged on resolved text: both paths go through the same resolver, then the target must equal the
 * root or start with the root plus a slash. The two public checks differ only in how they treat a
 * link in the last place.
 */
#include "app/workspace/WorkspacePaths.h"

#include "app/workspace/WorkspaceConstants.h"
#include "host/services/FsScope.h"

#include <exception>

namespace brivo::workspace {

namespace {
// The generic form has forward slashes on Windows too, which the '/' tests in liesInside depend
// on.
QString resolved(const QString& path, host::FsScope::LastLink last)
{
    auto result = host::FsScope::resolve(std::filesystem::path(path.toStdU16String()), last);
    return QString::fromStdU16String(result.generic_u16string());
}

bool liesInside(const QString& folder, const QString& path, host::FsScope::LastLink last)
{
    if (folder.isEmpty() || path.isEmpty() || path.contains(QChar(0)))
        return false;
    try {
        QString root = resolved(folder, host::FsScope::LastLink::Follow);
        QString target = resolved(path, last);
#ifdef Q_OS_WIN
        const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
        const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
        if (target.compare(root, cs) == 0)
            return true;
        // Without the closing slash, "/ws-old/a" would pass as lying inside "/ws". A root such as
        // "/" already ends with one and must not get a second.
        if (!root.endsWith('/'))
            root += '/';
        return target.startsWith(root, cs);
    } catch (const std::exception&) {
        // A path that cannot be resolved counts as outside, so callers get a refusal and no
        // exception.
        return false;
    }
}
} // namespace

bool isInsideFolder(const QString& folder, const QString& path)
{
    // The last link is kept: renaming or removing a link acts on the link.
    return liesInside(folder, path, host::FsScope::LastLink::Keep);
}

bool isRealPathInside(const QString& folder, const QString& path)
{
    return liesInside(folder, path, host::FsScope::LastLink::Follow);
}

QString nameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return "The name cannot be empty.";
    if (name == "." || name == "..")
        return "The name cannot be \".\" or \"..\".";
    for (QChar c : name) {
        if (c == '/' || c == '\\')
            return "The name cannot hold \"/\" or \"\\\".";
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return "The name cannot hold control characters.";
#ifdef Q_OS_WIN
        if (QStringLiteral("<>:\"|?*").contains(c))
            return "The name cannot hold any of < > : \" | ? *.";
#endif
    }
#ifdef Q_OS_WIN
    if (name.endsWith('.') || name.endsWith(' '))
        return "The name cannot end with a dot or a blank.";
#endif
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused.
    if (name.toUtf8().size() > 240)
        return "The name is too long.";
    return {};
}

QString stemOf(const QString& basename)
{
    const QLatin1String ext(DOC_FILE_EXTENSION);
    return basename.endsWith(ext) ? basename.chopped(ext.size()) : basename;
}

} // namespace brivo::workspace
