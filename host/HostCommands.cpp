/*
 * Answers the few commands the host handles itself, and holds the font list and argument error
 * texts they use. The dispatcher compares the name and hands the responder to one function, which
 * resolves or rejects before returning. Arguments are checked first, and a failed check has
 * already sent its rejection, so the caller of the check just returns. The font list is built on
 * first use and then shared by later calls.
 */
#include "host/HostCommands.h"

#include "host/DevToolsWindow.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMetaObject>
#include <algorithm>

namespace brivo::host {

namespace {

// For command "greet" and key "name" the text starts: invalid args `name` for command `greet`:
// followed by the reason.
std::string argumentError(const std::string& command, const std::string& key, const std::string& reason)
{
    return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

std::string missingKeyReason(const std::string& command, const std::string& key)
{
    return "command " + command + " missing required key " + key;
}

// Takes a required string argument; on failure answers with the argument error.
bool takeString(const std::string& command, const Json& args, const std::string& key, std::string& out,
    const Responder& respond)
{
    // Arguments that are no object, such as null or an array, are reported like a missing key.
    // `out` is written only on success.
    auto it = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || it == args.end()) {
        respond(HostReply::reject(argumentError(command, key, missingKeyReason(command, key))));
        return false;
    }
    if (!it->is_string()) {
        respond(HostReply::reject(argumentError(command, key, invalidTypeReason(*it, "a string"))));
        return false;
    }
    out = it->get<std::string>();
    return true;
}

void getSystemFonts(const Responder& respond)
{
    const auto& families = systemFontFamilies();
    // An empty list is turned into an error, so a resolved answer holds at least one family.
    if (families.empty()) {
        respond(HostReply::reject("no font found"));
        return;
    }
    respond(HostReply::resolve(Json(families)));
}

void openDevtools(const Responder& respond)
{
    // Opened from the event loop; the caller does not wait for the window.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { DevToolsWindow::open(); }, Qt::QueuedConnection);
    // Null means the request was accepted; the window opens only when the event loop reaches the
    // queued call.
    respond(HostReply::resolve(nullptr));
}

void greet(const Json& args, const Responder& respond)
{
    std::string name;
    // The rejection has already been sent by takeString; answering again here would be a second
    // reply.
    if (!takeString("greet", args, "name", name, respond))
        return;
    respond(HostReply::resolve("Hello, " + name + "! You've been greeted from C++!"));
}

} // namespace

// The return value tells whether the name was recognised, not whether the command succeeded: a
// greet without a name is rejected and still returns true.
bool handle_host_command(const std::string& name, const Json& args, const Responder& respond)
{
    if (name == "get_system_fonts")
        getSystemFonts(respond);
    else if (name == "open_devtools")
        openDevtools(respond);
    else if (name == "greet")
        greet(args, respond);
    else
        return false;
    return true;
}

std::vector<std::string> sortedFontFamilies(const QStringList& families)
{
    std::vector<std::string> names;
    names.reserve(families.size());
    for (QString family : families) {
        // Qt tells apart several foundries of one family as "Family [Foundry]".
        if (family.endsWith(u']')) {
            // "Courier [Adobe]" has its last " [" at index 7 and is cut to "Courier". Searching
            // from the end leaves earlier brackets in the name alone, and requiring an index above
            // 0 keeps the result from becoming empty.
            const auto open = family.lastIndexOf(QStringLiteral(" ["));
            if (open > 0)
                family.truncate(open);
        }
        names.push_back(family.toStdString());
    }
    // std::string compares as unsigned bytes, which is the UTF-8 order; QString's
    // UTF-16 order differs above U+D7FF.
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string>& systemFontFamilies()
{
    // Initialised on the first call, which must therefore come after the GUI application object
    // exists, as the font database needs it. Later calls return the same vector, so the reference
    // stays valid.
    static const std::vector<std::string> families = sortedFontFamilies(QFontDatabase::families());
    return families;
}

std::string invalidTypeReason(const Json& value, const std::string& expected)
{
    std::string found;
    switch (value.type()) {
    case Json::value_t::null:
        found = "null";
        break;
    case Json::value_t::boolean:
        // Scalars show their value, so a number 5 where a string was expected reads: invalid type:
        // integer `5`, expected a string.
        found = std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        found = "integer `" + value.dump() + "`";
        break;
    case Json::value_t::number_float:
        found = "floating point `" + value.dump() + "`";
        break;
    case Json::value_t::string:
        // dump() supplies the double quotes and escapes inner ones, so no backticks are added.
        found = "string " + value.dump();
        break;
    // Arrays and objects are named without their contents, which keeps the message short for large
    // arguments.
    case Json::value_t::array:
        found = "sequence";
        break;
    case Json::value_t::object:
        found = "map";
        break;
    default:
        found = "value";
        break;
    }
    return "invalid type: " + found + ", expected " + expected;
}

} // namespace brivo::host
