/*
 * Opens web, mail and phone addresses with the desktop's own program and shows files in the
 * system's file manager. An address must first match one of the scope patterns as plain text and
 * then parse as a strict URL before it is handed on. Revealing takes one path or a list, checks
 * that each exists and uses a different way on each platform. A refusal or failure is thrown as a
 * CommandError.
 */
#include "host/services/OpenerService.h"

#include "host/services/ServiceSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace brivo::host {

namespace {
// The address scope; "*" matches any run of characters.
const char* const urlScope[] = { "mailto:*", "tel:*", "http://*", "https://*" };

// The pattern has to cover the whole text, and upper and lower case differ. For "a*c" and "abcc"
// the star first takes "b", "c" matches the third letter, one letter is left over, so the star is
// widened to "bc" and the last "c" matches.
bool globMatches(const QString& pattern, const QString& text)
{
    // Iterative matcher with one level of backtracking for "*".
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        // Tested before the plain comparison, so a "*" in the pattern is a wildcard even where the
        // text has a "*" too.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // Gives the last star one more character and retries from there. `mark` only grows, so
            // the loop ends.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "tel:" alone fits "tel:*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void reveal(const QString& path)
{
    QFileInfo info(path);
    // Checked up front, because the calls below report only whether the request could be started,
    // not what the file manager then shows.
    if (!info.exists())
        throw CommandError("Cannot reveal \"" + toStdString(path) + "\": no such file or folder");
#if defined(Q_OS_WIN)
    if (!QProcess::startDetached(
            "explorer.exe", { "/select,", QDir::toNativeSeparators(info.absoluteFilePath()) }))
        throw CommandError("Failed to reveal \"" + toStdString(path) + "\"");
#elif defined(Q_OS_MACOS)
    if (!QProcess::startDetached("open", { "-R", info.absoluteFilePath() }))
        throw CommandError("Failed to reveal \"" + toStdString(path) + "\"");
#else
    // Opening the folder itself, never the item: a file would be run or opened.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath())))
        throw CommandError("Failed to reveal \"" + toStdString(path) + "\"");
#endif
}
} // namespace

bool OpenerService::isInScope(const QString& url)
{
    for (const char* entry : urlScope) {
        if (globMatches(QString::fromLatin1(entry), url))
            return true;
    }
    return false;
}

void OpenerService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        if (command == "open_url") {
            const QString address = toQString(requireString(args, "url"));
            // Refused outright, so the caller is not left believing that the named program was
            // used.
            if (stringArg(args, "with"))
                throw CommandError("Opening with a named program is not supported");
            if (!isInScope(address))
                throw CommandError("Not allowed to open the address \"" + toStdString(address)
                    + "\": it is outside the opener's scope");
            // The patterns looked only at the start of the text. StrictMode rejects a malformed
            // address where the tolerant mode would repair it into something else.
            const QUrl url(address, QUrl::StrictMode);
            if (!url.isValid() || url.isLocalFile())
                throw CommandError("Not a valid address: \"" + toStdString(address) + "\"");
            if (!QDesktopServices::openUrl(url))
                throw CommandError("Failed to open \"" + toStdString(address) + "\"");
            return nullptr;
        }
        if (command == "reveal_item_in_dir") {
            const Json& paths = objectMember(args, "paths");
            // Entries are shown in order, and the first failure stops the list with the earlier
            // ones already revealed. An empty list succeeds without doing anything.
            if (paths.is_array()) {
                for (const Json& path : paths) {
                    if (!path.is_string())
                        throw CommandError("every entry of `paths` must be a text");
                    reveal(toQString(path.get<std::string>()));
                }
            } else {
                reveal(toQString(requireString(args, "path")));
            }
            return nullptr;
        }
        // A known name that is refused, kept apart from the error for names the service does not
        // know.
        if (command == "open_path")
            throw CommandError(unavailableCommand(name(), command));
        throw CommandError(unknownCommand(name(), command));
    });
}

} // namespace brivo::host
