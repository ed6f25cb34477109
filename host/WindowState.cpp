/*
 * Remembers a window's geometry and state in a JSON file and puts them back at the next start. The
 * service restores its window when constructed, then saves on a close event or when the
 * application quits with the window still visible; commands can ask for either as well. Saving
 * merges the captured fields chosen by the flags into the stored record, and restoring fits the
 * record to the present screens before it touches the window. Records are keyed by the window's
 * object name, which must therefore be set before the service is created.
 */
#include "host/WindowState.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace brivo::host {

namespace {

// Generous bounds: anything outside them is damage, not a window.
constexpr double coordinateLimit = 1'000'000;

std::optional<int> takeInt(const Json& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    // Checked before the conversion, because rounding a huge or non-finite double into an int has
    // no defined result. 1000000 is still accepted, 1000001 is not.
    if (!std::isfinite(value) || std::abs(value) > coordinateLimit)
        return std::nullopt;
    // Fractions are accepted and rounded: 799.5 becomes 800.
    return static_cast<int>(std::lround(value));
}

std::optional<bool> takeBool(const Json& json, const char* key)
{
    auto it = json.find(key);
    // Numbers are not taken as booleans; a 1 counts as missing.
    if (it == json.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

// The screen under the top-left corner of `rect`, where its title bar starts, else the one
// that holds most of it; nothing when it lies on none.
const QScreen* screenHolding(const QRect& rect)
{
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Holding the corner wins at once, even if another screen shows more of the rectangle.
        if (screen->availableGeometry().contains(rect.topLeft()))
            return screen;
        const QRect common = screen->availableGeometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        // Strictly greater, so a screen without any overlap is never chosen and the first of two
        // equal ones stays.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

// Moved, and shrunk as far as `minimum` lets it, so that all of it lies in `area`.
QRect fittedInto(QRect rect, const QRect& area, const QSize& minimum)
{
    // The minimum is applied last and wins: on an area smaller than the minimum the result still
    // sticks out.
    rect.setSize(rect.size().boundedTo(area.size()).expandedTo(minimum));
    // With an area from 0 to 1919, an 800 wide window at 1500 is limited to 1919 + 1 - 800 = 1120.
    // If the window is wider than the area that limit falls left of it, and the outer max keeps
    // the left edge visible. The same holds for the top.
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    return rect;
}

unsigned takeFlags(const Json& args)
{
    if (args.is_object()) {
        auto it = args.find("flags");
        // Missing, negative or non-integer flags mean everything. A 0 is a valid choice of
        // nothing, and unknown bits are masked off.
        if (it != args.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
            return static_cast<unsigned>(it->get<std::int64_t>() & StateAll);
    }
    return StateAll;
}

} // namespace

Json WindowStateRecord::toJson() const
{
    // The keys must match those fromJson looks up, since a record lacking one of them is refused
    // when read.
    return Json {
        { "width", width },
        { "height", height },
        { "x", x },
        { "y", y },
        { "prev_x", prevX },
        { "prev_y", prevY },
        { "maximized", maximized },
        { "visible", visible },
        { "decorated", decorated },
        { "fullscreen", fullscreen },
    };
}

std::optional<WindowStateRecord> WindowStateRecord::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto width = takeInt(json, "width"), height = takeInt(json, "height");
    auto x = takeInt(json, "x"), y = takeInt(json, "y");
    auto prevX = takeInt(json, "prev_x"), prevY = takeInt(json, "prev_y");
    auto maximized = takeBool(json, "maximized"), visible = takeBool(json, "visible");
    auto decorated = takeBool(json, "decorated"), fullscreen = takeBool(json, "fullscreen");
    // A record is taken whole or not at all, so no field is ever filled with a made-up default.
    if (!width || !height || !x || !y || !prevX || !prevY || !maximized || !visible || !decorated
        || !fullscreen)
        return std::nullopt;
    if (*width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowStateRecord { *width, *height, *x, *y, *prevX, *prevY, *maximized, *visible, *decorated,
        *fullscreen };
}

QString WindowStateFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/' + QLatin1String(fileName);
}

WindowStateRecords WindowStateFile::read(const QString& path)
{
    WindowStateRecords records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    // Parsing is told not to throw; broken text gives a discarded value, which is no object and so
    // yields an empty set like a missing file.
    const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object())
        return records;
    for (const auto& [label, value] : json.items()) {
        // A damaged entry is skipped without losing the others. As saving rewrites what was read,
        // it disappears from the file at the next write.
        if (auto record = WindowStateRecord::fromJson(value))
            records.emplace(label, *record);
    }
    return records;
}

bool WindowStateFile::write(const QString& path, const WindowStateRecords& records)
{
    Json json = Json::object();
    for (const auto& [label, record] : records)
        json[label] = record.toJson();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // midway leaves the old file intact. commit() also returns false after a failed write, which
    // is why write() is not checked itself.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string text = json.dump();
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

WindowStateRecord captureWindowState(const QWidget& window)
{
    // The normal geometry is the one outside the maximized and full-screen states; where Qt has no
    // valid one, the current geometry stands in.
    const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    const QRect current = window.geometry();
    WindowStateRecord record;
    record.width = normal.width();
    record.height = normal.height();
    // x and y are where the window is now, prev_x and prev_y where it returns to. Maximized at 0,0
    // after standing at 200,100 it records 0,0 and 200,100, with the size from the normal
    // geometry.
    record.x = current.x();
    record.y = current.y();
    record.prevX = normal.x();
    record.prevY = normal.y();
    record.maximized = window.isMaximized();
    record.fullscreen = window.isFullScreen();
    record.visible = window.isVisible();
    record.decorated = !window.windowFlags().testFlag(Qt::FramelessWindowHint);
    return record;
}

// Returns the record as it was really applied, with the fitted size and position in place of the
// stored ones, so the caller can tell whether the file needs updating.
WindowStateRecord applyWindowState(QWidget& window, const WindowStateRecord& record, unsigned flags)
{
    if (flags & StateDecorations) {
        const bool frameless = !record.decorated;
        // Changing the flag hides the window in Qt, so it is touched only when it differs, and a
        // window that was visible is shown again.
        if (window.windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
            const bool wasVisible = window.isVisible();
            window.setWindowFlag(Qt::FramelessWindowHint, frameless);
            if (wasVisible)
                window.show();
        }
    }

    // The normal geometry first, so that leaving a restored maximized state lands somewhere sensible.
    const bool zoomed = record.maximized || record.fullscreen;
    WindowStateRecord applied = record;
    QRect target = window.geometry();
    if (flags & StateSize)
        target.setSize(QSize(record.width, record.height)
                           .expandedTo(window.minimumSize())
                           .boundedTo(window.maximumSize()));
    // A record that was maximized or full screen is placed by its previous position, as x and y
    // then describe the enlarged window.
    const QRect placed(
        QPoint(zoomed ? record.prevX : record.x, zoomed ? record.prevY : record.y), target.size());
    // A window remembered on a screen that is gone would open out of reach.
    const QScreen* screen = (flags & StatePosition) ? screenHolding(placed) : nullptr;
    // If the remembered place lies on no screen, the window keeps its current position and only
    // the size is taken over. A record at x 3000 with one screen ending at 1919 is such a case.
    if (screen)
        target = placed;
    else
        screen = screenHolding(target);
    // The window's own place may be on no screen either; the primary one is then the area to fit
    // into.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A remembered size larger than the screen would give a window out of reach and a
    // backing store of its whole size.
    if (screen)
        target = fittedInto(target, screen->availableGeometry(), window.minimumSize());
    if (flags & (StateSize | StatePosition)) {
        // Leaves the enlarged state first, so the geometry set next becomes the normal one. The
        // wanted state is set again further down.
        if (window.isMaximized() || window.isFullScreen())
            window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        window.setGeometry(target);
    }
    // Only fields selected by the flags are changed; the others keep their stored values and are
    // not lost when the record is written back.
    if (flags & StateSize) {
        applied.width = target.width();
        applied.height = target.height();
    }
    if (flags & StatePosition) {
        applied.prevX = target.x();
        applied.prevY = target.y();
        // For an enlarged window the stored x and y stay as they were, since only the normal
        // position was fitted.
        if (!zoomed) {
            applied.x = target.x();
            applied.y = target.y();
        }
    }

    // Starts from the current state, so a flag that is not selected leaves its part unchanged.
    Qt::WindowStates states = window.windowState();
    if (flags & StateMaximized)
        states.setFlag(Qt::WindowMaximized, record.maximized);
    if (flags & StateFullscreen)
        states.setFlag(Qt::WindowFullScreen, record.fullscreen);
    if (states != window.windowState())
        window.setWindowState(states);

    // Only a shown window is hidden: a hidden main window at start would leave the
    // program running with nothing on screen to close it.
    if ((flags & StateVisible) && window.isVisible() && !record.visible)
        window.hide();
    return applied;
}

WindowStateService::WindowStateService(QWidget* window, QString path)
    : m_window(window)
    , m_path(std::move(path))
{
    // Without a window nothing is restored or watched, and save and restore return false; the
    // commands can still be called.
    if (!window)
        return;
    // Restored before the event filter is installed, so the service starts watching a window
    // already in its remembered state.
    restore(window->objectName().toStdString());
    window->installEventFilter(this);
    // Quitting need not send the window a close event, so this covers the exits the event filter
    // does not see.
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // A window closed before has been saved while it was still shown.
            if (m_window && m_window->isVisible())
                save();
        });
    }
}

WindowStateService::~WindowStateService()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool WindowStateService::save(unsigned flags)
{
    if (!m_window)
        return false;
    // The file may hold other windows' records; they are read first and written back with this
    // one.
    WindowStateRecords records = WindowStateFile::read(m_path);
    const std::string label = m_window->objectName().toStdString();
    const WindowStateRecord now = captureWindowState(*m_window);
    auto it = records.find(label);
    // Fields not selected by the flags come from the stored record. A window without one starts
    // from its present state, so the record is complete even when a single flag was asked for.
    WindowStateRecord record = it != records.end() ? it->second : now;
    if (flags & StateSize) {
        record.width = now.width;
        record.height = now.height;
    }
    if (flags & StatePosition) {
        record.x = now.x;
        record.y = now.y;
        record.prevX = now.prevX;
        record.prevY = now.prevY;
    }
    if (flags & StateMaximized)
        record.maximized = now.maximized;
    if (flags & StateVisible)
        record.visible = now.visible;
    if (flags & StateDecorations)
        record.decorated = now.decorated;
    if (flags & StateFullscreen)
        record.fullscreen = now.fullscreen;
    records[label] = record;
    return WindowStateFile::write(m_path, records);
}

bool WindowStateService::restore(const std::string& label, unsigned flags)
{
    // Only the watched window can be restored; another label is turned down before the file is
    // read.
    if (!m_window || m_window->objectName().toStdString() != label)
        return false;
    WindowStateRecords records = WindowStateFile::read(m_path);
    auto it = records.find(label);
    if (it == records.end())
        return false;
    // What was fitted to the screens is written back, or every start would meet the same record.
    const WindowStateRecord applied = applyWindowState(*m_window, it->second, flags);
    // Written only when fitting changed something. A failed write does not alter the result, as
    // the window itself has been restored.
    if (applied != it->second) {
        it->second = applied;
        WindowStateFile::write(m_path, records);
    }
    return true;
}

bool WindowStateService::eventFilter(QObject* watched, QEvent* event)
{
    // Saved while the window is still shown, before the close hides it.
    if (watched == m_window && event->type() == QEvent::Close)
        save();
    // The event is only observed; passing it on lets the close go ahead.
    return QObject::eventFilter(watched, event);
}

void WindowStateService::invoke(const std::string& command, const Json& args, Responder respond)
{
    if (command == "filename") {
        respond(HostReply::resolve(WindowStateFile::fileName));
    } else if (command == "save_window_state") {
        // Runs and answers within the call, so the file is already written when the caller gets
        // its null.
        if (!save(takeFlags(args)))
            respond(HostReply::reject("the window state could not be written to " + m_path.toStdString()));
        else
            respond(HostReply::resolve(nullptr));
    } else if (command == "restore_state") {
        auto label = args.is_object() ? args.find("label") : args.end();
        // The label is required and has no default, while wrong or missing flags fall back to
        // everything.
        if (!args.is_object() || label == args.end() || !label->is_string()) {
            respond(HostReply::reject("restore_state needs the window's label as `label`"));
            return;
        }
        restore(label->get<std::string>(), takeFlags(args));
        // Resolves with null also when no record exists for the label, which is the normal case at
        // a first start.
        respond(HostReply::resolve(nullptr));
    } else {
        respond(HostReply::reject("Command window-state|" + command + " not found"));
    }
}

} // namespace brivo::host
