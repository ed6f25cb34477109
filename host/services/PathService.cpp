/*
 * Splits, joins and folds paths as text, without asking the disk whether the path exists. Most
 * operations cut the root off with rootOf(), break the rest into parts with components(), and put
 * root and parts together again with the host's separator. join() and resolve() both end in
 * normalize(). invoke() maps command names to these functions, and a CommandError thrown in them
 * becomes the rejection. The current folder matters to resolve() alone.
 */
#include "host/services/PathService.h"

#include "host/services/BaseDirectory.h"
#include "host/services/ServiceSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace brivo::host {

namespace {
bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The root of an absolute path ("/", "C:\", "\\server\share\"), or empty.
QString rootOf(const QString& path)
{
#ifdef Q_OS_WIN
    // A drive with no separator after it is not a full root: "C:\a" gives "C:\", while "C:a" gives
    // just "C:", which isAbsolute() refuses.
    if (path.size() >= 2 && path[1] == ':' && path[0].isLetter())
        return path.size() >= 3 && isSeparator(path[2]) ? path.left(2) + "\\" : path.left(2);
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // For "\\srv\docs\a" the search from index 2 finds the end of "srv" and then the end of
        // "docs", so the root is "\\srv\docs\". With no separator after the share, the whole path
        // is the root and gains one.
        int server = path.indexOf(QRegularExpression("[/\\\\]"), 2);
        int share = server < 0 ? -1 : path.indexOf(QRegularExpression("[/\\\\]"), server + 1);
        return share < 0 ? path + "\\" : path.left(share) + "\\";
    }
#endif
    if (!path.isEmpty() && isSeparator(path[0]))
        return QString(PathService::separator());
    return {};
}

// Empty parts are dropped, so "a//b/" gives "a" and "b"; "." and ".." are kept for the caller to
// judge.
QStringList components(const QString& path)
{
    QStringList parts;
    QString current;
    for (QChar c : path) {
        if (isSeparator(c)) {
            if (!current.isEmpty())
                parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts << current;
    return parts;
}

// Empty for a bare root and for a path ending in "." or ".."; basename() and extname() turn that
// into an error.
QString lastComponent(const QString& path)
{
    QString root = rootOf(path);
    QStringList parts = components(path.mid(root.size()));
    if (parts.isEmpty() || parts.last() == "..")
        return {};
    return parts.last() == "." ? QString() : parts.last();
}

QStringList stringList(const Json& value)
{
    if (!value.is_array())
        throw CommandError("missing required argument `paths` (a list of texts)");
    QStringList parts;
    for (const Json& item : value) {
        if (!item.is_string())
            throw CommandError("every entry of `paths` must be a text");
        parts << toQString(item.get<std::string>());
    }
    return parts;
}
} // namespace

QChar PathService::separator()
{
    return QDir::separator();
}

bool PathService::isAbsolute(const QString& path)
{
#ifdef Q_OS_WIN
    QString root = rootOf(path);
    return root.size() >= 3 || (root.size() == 2 && root.startsWith("\\\\"));
#else
    return !rootOf(path).isEmpty();
#endif
}

QString PathService::normalize(const QString& path)
{
    const QString root = rootOf(path);
    QStringList out;
    for (const QString& part : components(path.mid(root.size()))) {
        if (part == ".")
            continue;
        if (part == "..") {
            // A ".." removes the part before it, unless that is itself a kept "..". With nothing
            // to remove, it stays in a relative path and is dropped at a root: "a/../../b" becomes
            // "../b", while "/../b" becomes "/b".
            if (!out.isEmpty() && out.last() != "..")
                out.removeLast();
            else if (root.isEmpty())
                out << part;
            continue;
        }
        out << part;
    }
    QString result = root + out.join(separator());
    return result.isEmpty() ? QString(".") : result;
}

QString PathService::join(const QStringList& parts)
{
    QStringList nonEmpty;
    // Empty parts must go first: joining "" and "a" would otherwise give "/a", turning a relative
    // path into an absolute one.
    for (const QString& part : parts) {
        if (!part.isEmpty())
            nonEmpty << part;
    }
    if (nonEmpty.isEmpty())
        return ".";
    return normalize(nonEmpty.join(separator()));
}

QString PathService::resolve(const QStringList& parts)
{
    QString result = QDir::currentPath();
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        // An absolute part discards all before it: "/a", "/b", "c" resolves to "/b/c", where
        // join() would give "/a/b/c".
        result = isAbsolute(part) ? part : result + separator() + part;
    }
    return normalize(QDir::toNativeSeparators(result));
}

QString PathService::dirname(const QString& path)
{
    const QString root = rootOf(path);
    QStringList parts = components(path.mid(root.size()));
    if (parts.isEmpty())
        throw CommandError("Path \"" + toStdString(path) + "\" has no parent folder");
    // A single relative name such as "a" leaves an empty text, not "."; a path without parts, such
    // as "/", has already failed above.
    parts.removeLast();
    return root + parts.join(separator());
}

QString PathService::basename(const QString& path, const QString& ext)
{
    QString name = lastComponent(path);
    if (name.isEmpty())
        throw CommandError("Couldn't get the base name of \"" + toStdString(path) + "\"");
    if (!ext.isEmpty()) {
        // The extension may come with or without its dot. The size check keeps a name that is
        // nothing but the suffix, so ".png" with "png" stays ".png".
        QString suffix = ext.startsWith('.') ? ext : "." + ext;
        if (name.endsWith(suffix) && name.size() > suffix.size())
            name.chop(suffix.size());
    }
    return name;
}

QString PathService::extname(const QString& path)
{
    QString name = lastComponent(path);
    int dot = name.lastIndexOf('.');
    // Index 0 is a leading dot, so ".profile" has no extension, just as "notes" has none;
    // "a.tar.gz" gives "gz".
    if (dot <= 0)
        throw CommandError("Couldn't get the extension of \"" + toStdString(path) + "\"");
    return name.mid(dot + 1);
}

void PathService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        if (command == "join")
            return toStdString(join(stringList(objectMember(args, "paths"))));
        if (command == "resolve")
            return toStdString(resolve(stringList(objectMember(args, "paths"))));
        if (command == "normalize")
            return toStdString(normalize(toQString(requireString(args, "path"))));
        if (command == "dirname")
            return toStdString(dirname(toQString(requireString(args, "path"))));
        if (command == "basename")
            return toStdString(basename(
                toQString(requireString(args, "path")), toQString(stringArg(args, "ext").value_or(""))));
        if (command == "extname")
            return toStdString(extname(toQString(requireString(args, "path"))));
        if (command == "is_absolute")
            return isAbsolute(toQString(requireString(args, "path")));
        if (command == "resolve_directory") {
            auto kind = numberArg(args, "directory");
            if (!kind)
                throw CommandError("missing required argument `directory`");
            auto folder = baseDirectoryPath(int(*kind));
            if (!folder)
                throw CommandError("unknown path: no folder of kind " + std::to_string(int(*kind)) + " here");
            QString result = QDir::toNativeSeparators(*folder);
            // The sub-path goes through join(), so a leading separator in it does not replace the
            // folder.
            if (auto sub = stringArg(args, "path"); sub && !sub->empty())
                result = join({ result, toQString(*sub) });
            return toStdString(result);
        }
        throw CommandError(unknownCommand(name(), command));
    });
}

} // namespace brivo::host
