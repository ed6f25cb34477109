/*
 * Shows the stored export options, writes edits back to the settings, and runs export or copy with
 * what is stored. The settings are the single source: controls write to them, their change signal
 * calls refresh, and commandArgs reads them again at each press. Each action goes from its running
 * flag, through the asynchronous command, to a success flag that shows a message until a scheduled
 * callback clears it. The open state follows the dialog store in both directions.
 */
#include "app/ui/dialogs/ExportImageDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/CommandManager.h"
#include "app/core/SettingsStore.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Label.h"
#include "app/ui/kit/Slider.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/theme/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace brivo::ui {

namespace {

// The first string is the tab's value, which is also what gets stored and sent to the commands;
// the second is the visible caption.
const char* const kFormats[][2] = { { "image/png", "PNG" }, { "image/jpeg", "JPEG" },
    { "image/webp", "WebP" }, { "image/svg+xml", "SVG" } };

// Stored options may miss members or hold the wrong types; the dialog shows and sends
// the defaults then (margin 0 when missing).
struct Options {
    // Format and scale stay Json so that commandArgs passes them on as stored, with the scale's
    // number type intact. readOptions only lets a string into format, which refresh relies on when
    // it extracts one.
    Json format = "image/png";
    Json scale = 1;
    bool fillBackground = true;
    double margin = 0;
};

// Each member is checked by itself, so one bad value does not discard the others: a format of
// "image/webp" with a scale of "2" held as text gives WebP at scale 1.
Options readOptions(const app::SettingsStore& settings)
{
    Options o;
    const Json stored = settings.exportImageOptionsJson();
    if (!stored.is_object())
        return o;
    if (stored.contains("format") && stored["format"].is_string())
        o.format = stored["format"];
    if (stored.contains("scale") && stored["scale"].is_number())
        o.scale = stored["scale"];
    if (stored.contains("fillBackground") && stored["fillBackground"].is_boolean())
        o.fillBackground = stored["fillBackground"].get<bool>();
    if (stored.contains("margin") && stored["margin"].is_number())
        o.margin = stored["margin"].get<double>();
    return o;
}

// "1", "2": the tab of a whole scale, whatever number type holds it.
QString scaleText(const Json& scale)
{
    if (scale.is_number_integer())
        return QString::number(scale.get<long long>());
    // A stored 2.0 becomes "2" and so selects the 2x tab, while 1.5 becomes "1.5", which matches
    // neither tab. The 1e15 limit keeps the cast within the range of long long.
    const double v = scale.get<double>();
    return v == std::trunc(v) && std::abs(v) < 1e15 ? QString::number(static_cast<long long>(v))
                                                    : QString::number(v);
}

// The stretch pushes the control to the right edge. labelFor links the label to a control and may
// be left null, as it is for the tabs and the slider.
QWidget* row(const QString& label, QWidget* control, QWidget* labelFor = nullptr)
{
    auto* w = new QWidget;
    w->setFixedHeight(36);
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(0, 0, 0, 0);
    auto* l = new kit::Label(label);
    if (labelFor)
        l->setFor(labelFor);
    line->addWidget(l);
    line->addStretch(1);
    line->addWidget(control);
    return w;
}

} // namespace

ExportImageDialog::ExportImageDialog(
    QWidget* window, app::DialogStore& store, app::SettingsStore& settings, Deps deps)
    : kit::Dialog(window)
    , m_store(store)
    , m_settings(settings)
    , m_deps(std::move(deps))
    , m_fill(new kit::Switch)
    , m_format(new kit::Tabs)
    , m_scale(new kit::Tabs)
    , m_margin(new kit::Slider)
    , m_export(new kit::Button(QStringLiteral("Export")))
    , m_copy(new kit::Button(QStringLiteral("Copy to clipboard")))
    , m_copiedBox(new QWidget)
    , m_exportedBox(new QWidget)
{
    setObjectName(QStringLiteral("export-image-dialog"));
    setTitle(QStringLiteral("Export Image"));
    titleLabel()->setStyleSheet(QStringLiteral("font-size: 14px;"));
    setDescription(QString());
    panel()->setToolTip(QStringLiteral("Export image"));
    setMaxContentWidth(420);
    // Filled in only when the caller gave no scheduler. Passing the context to singleShot drops
    // the callback if that object is destroyed first.
    if (!m_deps.schedule)
        m_deps.schedule = [](int ms, QObject* context, std::function<void()> callback) {
            QTimer::singleShot(ms, context, std::move(callback));
        };

    m_fill->setObjectName(QStringLiteral("export-image-fill-background"));
    for (const auto& f : kFormats)
        m_format->addTab(QString::fromLatin1(f[0]), QString::fromLatin1(f[1]));
    m_format->setObjectName(QStringLiteral("export-image-format"));
    m_scale->addTab(QStringLiteral("1"), QStringLiteral("1x"));
    m_scale->addTab(QStringLiteral("2"), QStringLiteral("2x"));
    m_scale->setObjectName(QStringLiteral("export-image-scale"));
    m_format->setFixedWidth(240);
    m_scale->setFixedWidth(120);
    m_margin->setObjectName(QStringLiteral("export-image-margin"));
    // With a step of 4 the slider offers 0, 4, 8 and so on up to 32.
    m_margin->setRange(0, 32);
    m_margin->setStep(4);
    m_margin->setFixedWidth(160);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->addWidget(row(QStringLiteral("Fill background"), m_fill, m_fill));
    rows->addWidget(row(QStringLiteral("Format"), m_format));
    rows->addWidget(row(QStringLiteral("Scale"), m_scale));
    rows->addWidget(row(QStringLiteral("Margin"), m_margin));

    // Both confirmation boxes are built alike and start hidden; refresh shows them according to
    // the flags. The object name set here is also what styleMessageBoxes selects on, and the
    // attribute lets a plain QWidget paint its style sheet background.
    auto makeBox = [](QWidget* box, const QString& text, const QString& name) {
        box->setObjectName(name);
        box->setAttribute(Qt::WA_StyledBackground);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(8);
        auto* icon = new QLabel;
        icon->setObjectName(name + QStringLiteral("-icon"));
        icon->setPixmap(icons::pixmap("check", 16, { fixedColors().green500 }));
        icon->setFixedSize(16, 16);
        line->addWidget(icon);
        auto* label = new QLabel(text);
        label->setObjectName(name + QStringLiteral("-text"));
        line->addWidget(label, 1);
        box->hide();
    };
    makeBox(m_copiedBox, QStringLiteral("Copied to clipboard!"), QStringLiteral("export-image-copied"));
    makeBox(m_exportedBox, QStringLiteral("Exported to the downloads folder!"),
        QStringLiteral("export-image-exported"));
    auto* messages = new QWidget;
    messages->setObjectName(QStringLiteral("export-image-messages"));
    // The row keeps its height while empty: a message showing up moves nothing above it.
    messages->setMinimumHeight(36);
    auto* messageColumn = new QVBoxLayout(messages);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(8);
    messageColumn->addWidget(m_copiedBox, 0, Qt::AlignLeft);
    messageColumn->addWidget(m_exportedBox, 0, Qt::AlignLeft);
    rows->addWidget(messages);
    body()->addLayout(rows);
    // Has to come after makeBox, because the style sheets are built from the boxes' object names.
    // The theme connection repeats it whenever the colours change.
    styleMessageBoxes();
    connect(&Theme::instance(), &Theme::changed, this, &ExportImageDialog::styleMessageBoxes);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);
    m_export->setObjectName(QStringLiteral("export-image-export"));
    m_copy->setObjectName(QStringLiteral("export-image-copy"));
    for (kit::Button* b : { m_export, m_copy }) {
        b->setSize(QStringLiteral("sm"));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    buttons->addWidget(m_export, 0, 0);
    buttons->addWidget(m_copy, 0, 1);
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(1, 1);
    // The two actions share the whole footer, so the kit's leading stretch goes.
    if (footer()->count() > 0 && footer()->itemAt(0)->spacerItem())
        delete footer()->takeAt(0);
    footer()->addLayout(buttons, 1);

    // Compares with the stored value first, so a toggle that only matches the settings writes
    // nothing.
    connect(m_fill, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != readOptions(m_settings).fillBackground)
            m_settings.setExportImageOptions(Json { { "fillBackground", on } });
    });
    m_format->onValueChange = [this](const QString& v) {
        m_settings.setExportImageOptions(Json { { "format", v.toStdString() } });
    };
    m_scale->onValueChange = [this](const QString& v) {
        // The tab values "1" and "2" are stored as integers, which scaleText later turns back into
        // the same tab values.
        m_settings.setExportImageOptions(Json { { "scale", v.toInt() } });
    };
    m_margin->onValueChange = [this](const std::vector<double>& v) {
        if (!v.empty())
            m_settings.setExportImageOptions(Json { { "margin", v.front() } });
    };
    connect(m_export, &QPushButton::clicked, this, &ExportImageDialog::exportImage);
    connect(m_copy, &QPushButton::clicked, this, &ExportImageDialog::copyToClipboard);

    onOpenChange = [this](bool open) { m_store.show(open); };
    connect(&m_store, &app::PersistedStore::changed, this, [this] { setOpen(m_store.isOpen()); });
    connect(&m_settings, &app::PersistedStore::changed, this, &ExportImageDialog::refresh);
    // The controls take on the stored options before the dialog can open, and setOpen then covers
    // a store that is already open at construction.
    refresh();
    setOpen(m_store.isOpen());
}

// Only the ground depends on the theme, green900 in dark and green100 in light; the text stays
// green500.
void ExportImageDialog::styleMessageBoxes()
{
    const auto& fixed = fixedColors();
    const QColor ground = Theme::instance().isDark() ? fixed.green900 : fixed.green100;
    for (QWidget* box : { m_copiedBox, m_exportedBox })
        box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }"
                                          " QLabel { color: %3; font-size: 14px; background: transparent; }")
                               .arg(box->objectName(), cssColor(ground), cssColor(fixed.green500)));
}

// Copies settings and success flags to the widgets in one pass. It runs on every settings change
// and after either flag changes, so state shown in the dialog should be set here and not in the
// separate handlers.
void ExportImageDialog::refresh()
{
    const Options o = readOptions(m_settings);
    {
        // Without the blocker setChecked would emit toggled and run the handler that writes the
        // settings, from inside an update caused by the settings.
        const QSignalBlocker block(m_fill);
        m_fill->setChecked(o.fillBackground);
    }
    m_format->setValue(QString::fromStdString(o.format.get<std::string>()));
    m_scale->setValue(scaleText(o.scale));
    m_margin->setValue(std::vector<double> { o.margin });
    // SVG can be exported but not copied. copyToClipboard checks this enabled state too, so the
    // rule is kept in one place.
    m_copy->setEnabled(o.format != "image/svg+xml");
    m_copiedBox->setVisible(m_copied);
    m_exportedBox->setVisible(m_exported);
    m_export->setIconName(m_exported ? QStringLiteral("check") : QStringLiteral("download"));
    m_copy->setIconName(m_copied ? QStringLiteral("check") : QStringLiteral("clipboard-copy"));
}

// Adapts the manager's Outcome to the optional error text that the dialog expects, empty on
// success. The runner holds a reference, so the manager must outlive each copy of it.
decltype(ExportImageDialog::Deps::execute) ExportImageDialog::commandRunner(app::CommandManager& commands)
{
    return [&commands](
               const std::string& id, const Json& args, std::function<void(std::optional<QString>)> done) {
        commands.execute(id, args, [done = std::move(done)](app::Outcome outcome) {
            done(outcome.ok() ? std::nullopt : std::optional(QString::fromStdString(outcome.errorText())));
        });
    };
}

Json ExportImageDialog::commandArgs() const
{
    const Options o = readOptions(m_settings);
    // Starts as an array because a default Json is null; with nothing selected, or without the
    // selectedShapeIds callback, the command still receives an empty array.
    Json ids = Json::array();
    if (m_deps.selectedShapeIds)
        for (const std::string& id : m_deps.selectedShapeIds())
            ids.push_back(id);
    Json args = Json::object();
    args["shapeIdArray"] = ids;
    args["format"] = o.format;
    args["scale"] = o.scale;
    // Comes from the app's dark mode setting, not from the stored export options. With no options
    // stored, the other values are image/png, scale 1, background filled and margin 0.
    args["dark"] = m_settings.darkMode();
    args["fillBackground"] = o.fillBackground;
    args["margin"] = o.margin;
    return args;
}

// Raises a success flag, shows it, and lowers it again after kFlagDuration. The callback keeps a
// reference to the flag, so the flag must be a member of this dialog. The actions refuse to start
// while their flag is up, so a flag has one pending reset at a time.
void ExportImageDialog::setFlag(bool& flag)
{
    flag = true;
    refresh();
    QPointer<ExportImageDialog> self(this);
    m_deps.schedule(kFlagDuration, this, [self, &flag] {
        // Must precede the write to flag, which is gone along with the dialog. The check also
        // covers a supplied scheduler that ignores the context object.
        if (!self)
            return;
        flag = false;
        self->refresh();
    });
}

// m_exportRunning blocks a second press until the command reports back, and m_exported blocks it
// while the confirmation shows. After a failure neither is set, so the user can retry at once.
void ExportImageDialog::exportImage()
{
    if (m_exported || m_exportRunning)
        return;
    // Set before execute, since a command that finishes within the call would clear the flag first
    // and then have it set for good.
    m_exportRunning = true;
    QPointer<ExportImageDialog> self(this);
    m_deps.execute("file:export-image", commandArgs(), [self](std::optional<QString> error) {
        if (!self)
            return;
        self->m_exportRunning = false;
        if (error) {
            qCritical().noquote() << "Failed to export image:" << *error;
            if (self->m_deps.notifyError)
                self->m_deps.notifyError(QStringLiteral("Failed to export image. ") + *error);
            return;
        }
        self->setFlag(self->m_exported);
    });
}

// Works like exportImage but with its own pair of flags, so an export and a copy can overlap. The
// enabled check matters because this method is public and can be called without the button.
void ExportImageDialog::copyToClipboard()
{
    if (m_copied || m_copyRunning || !m_copy->isEnabled())
        return;
    m_copyRunning = true;
    QPointer<ExportImageDialog> self(this);
    m_deps.execute("edit:copy-image-to-clipboard", commandArgs(), [self](std::optional<QString> error) {
        if (!self)
            return;
        self->m_copyRunning = false;
        if (error) {
            qCritical().noquote() << "Failed to copy image to clipboard:" << *error;
            // The notification leaves out the error text, which goes to the log only; a failed
            // export shows it in both.
            if (self->m_deps.notifyError)
                self->m_deps.notifyError(QStringLiteral("Failed to copy image to clipboard."));
            return;
        }
        self->setFlag(self->m_copied);
    });
}

// Derived from the flags rather than from the boxes' visibility, so the result is the same while
// the dialog is closed. The texts repeat those given to makeBox and need to change together with
// them.
QStringList ExportImageDialog::messages() const
{
    QStringList out;
    if (m_copied)
        out << QStringLiteral("Copied to clipboard!");
    if (m_exported)
        out << QStringLiteral("Exported to the downloads folder!");
    return out;
}

} // namespace brivo::ui
