/*
 * Draws one document of the file grid and reports what the user does with it through the hooks.
 * The thumbnail follows a small state machine: setFileEntry and setNearView move it to Idle or
 * call load, load asks the shared loader, and showThumbnail ends in Loaded or Failed. The setters
 * store a value and then call the refresh methods, which derive the visible parts from the members
 * and can be repeated at will. Favouriting and renaming change nothing here; the card shows the
 * new state when its owner sets it.
 */
#include "app/ui/files/FileCard.h"

#include "app/ui/files/EditableLabel.h"
#include "app/ui/files/ThumbnailLoader.h"
#include "app/ui/helpers/Helpers.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/icons/SvgIconEngine.h"
#include "app/ui/kit/Button.h"
#include "app/ui/theme/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace brivo::ui {

namespace {

// The loading box: the sidebar colour, pulsing. One timer drives every box on screen.
class PulseBox : public QWidget {
public:
    explicit PulseBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("file-card-loading"));
    }
    // The timer walks the raw pointers in the set, so a box has to leave it before it is gone;
    // hideEvent no longer reaches this class once destruction has begun.
    ~PulseBox() override { boxes().remove(this); }

protected:
    // Only shown boxes are registered: the first one starts the timer and hiding the last one
    // stops it, so an idle grid causes no wakeups.
    void showEvent(QShowEvent*) override
    {
        boxes().insert(this);
        if (!timer().isActive())
            timer().start();
    }
    void hideEvent(QHideEvent*) override
    {
        boxes().remove(this);
        if (boxes().isEmpty())
            timer().stop();
    }
    void paintEvent(QPaintEvent*) override
    {
        // The clock is shared, so boxes that appear at different times still pulse in step.
        static QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        // Two seconds from full to half strength and back.
        const double phase = (clock.elapsed() % 2000) / 2000.0;
        QColor color = currentColors().sidebar;
        // The opacity is 1.0 at 0 ms, 0.75 at 500 ms, 0.5 at 1000 ms and back to 1.0 at 2000 ms.
        color.setAlphaF(0.75 + 0.25 * std::cos(phase * 2 * M_PI));
        QPainter(this).fillRect(rect(), color);
    }

private:
    static QSet<PulseBox*>& boxes()
    {
        static QSet<PulseBox*> set;
        return set;
    }
    static QTimer& timer()
    {
        static QTimer* t = [] {
            // Owned by the application object, and created when the first box needs it.
            auto* made = new QTimer(qApp);
            made->setInterval(100);
            QObject::connect(made, &QTimer::timeout, [] {
                for (PulseBox* box : boxes())
                    box->update();
            });
            return made;
        }();
        return *t;
    }
};

// The filled heart is the outline with its fill attribute replaced in the SVG text. The colour is
// fixed when the icon is made, so a theme change needs a new icon.
QIcon heartIcon(bool filled)
{
    QByteArray svg = icons::svg("heart");
    if (filled)
        svg.replace(R"(fill="none")", R"(fill="currentColor")");
    icons::IconOptions options;
    options.color = currentColors().foreground;
    return QIcon(new icons::SvgIconEngine(std::move(svg), options));
}

// Qt does not re-evaluate style sheet selectors when a dynamic property changes; unpolishing and
// polishing again makes them apply.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

ThumbnailView::ThumbnailView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("file-card-preview"));
}

void ThumbnailView::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void ThumbnailView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    // The size is in logical pixels, so an image drawn for a dense screen is not taken as too
    // large. Smaller images keep their size and are centred; a 512 x 300 image in a 256 x 192 box
    // becomes 256 x 150 with 21 pixels above and below.
    QSizeF shown = m_image.deviceIndependentSize();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), m_image);
}

// A card 200 wide gives 150 for the thumbnail, 58 for the info part and 2 for the one-pixel
// margins at top and bottom: 210.
int FileCard::heightForCardWidth(int width)
{
    return static_cast<int>(std::lround(width * 0.75)) + infoHeight + 2;
}

FileCard::FileCard(ThumbnailLoader& thumbnails, const Hooks& hooks, QWidget* parent)
    : QFrame(parent)
    , m_thumbnails(thumbnails)
    , m_hooks(hooks)
{
    setObjectName(QStringLiteral("file-card"));
    setProperty("slot", QStringLiteral("file-card"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_thumbArea = new QWidget(this);
    m_thumbArea->setObjectName(QStringLiteral("file-card-thumbnail"));
    m_thumbArea->setProperty("slot", QStringLiteral("file-card-thumbnail"));
    m_thumbArea->setAttribute(Qt::WA_StyledBackground);
    // The filter catches double clicks for opening the document, including those the preview and
    // the failure sign leave unhandled and pass up to their parent.
    m_thumbArea->installEventFilter(this);
    column->addWidget(m_thumbArea);
    // The preview, the failure sign and the pulse are in no layout; placePreview stacks them on
    // the same rectangle, and their visibility decides which one is seen.
    m_preview = new ThumbnailView(m_thumbArea);
    m_preview->setFocusPolicy(Qt::StrongFocus);
    m_preview->hide();
    m_failure = new QLabel(m_thumbArea);
    m_failure->setObjectName(QStringLiteral("file-card-failed"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->hide();
    m_pulse = new PulseBox(m_thumbArea);

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("file-card-info"));
    info->setProperty("slot", QStringLiteral("file-card-info"));
    info->setAttribute(Qt::WA_StyledBackground);
    info->setFixedHeight(infoHeight);
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 8, 0, 8);
    infoColumn->setSpacing(0);
    m_nameRow = new QWidget(info);
    m_nameRow->setMinimumHeight(24);
    auto* nameLayout = new QHBoxLayout(m_nameRow);
    nameLayout->setContentsMargins(12, 0, 12, 0);
    nameLayout->setSpacing(4);
    m_lock = new QLabel(m_nameRow);
    m_lock->setObjectName(QStringLiteral("file-card-lock"));
    m_lock->setFixedSize(12, 12);
    m_lock->hide();
    nameLayout->addWidget(m_lock);
    m_name = new EditableLabel(m_nameRow);
    m_name->label()->setObjectName(QStringLiteral("file-card-name"));
    m_name->label()->setProperty("slot", QStringLiteral("file-card-name"));
    // Ignoring the label's width hint keeps a long name from forcing the card wider than its grid
    // cell.
    m_name->label()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->field()->setProperty("slot", QStringLiteral("file-card-name-field"));
    // The path is read when the rename is committed, so it is that of the entry the card holds by
    // then.
    m_name->onValueChange = [this](const QString& name) {
        if (m_hooks.rename)
            m_hooks.rename(m_entry.fullPath, name);
    };
    nameLayout->addWidget(m_name, 1);
    infoColumn->addWidget(m_nameRow);
    m_time = new QLabel(info);
    m_time->setObjectName(QStringLiteral("file-card-time"));
    m_time->setProperty("slot", QStringLiteral("file-card-time"));
    m_time->setContentsMargins(12, 0, 12, 0);
    infoColumn->addWidget(m_time);
    column->addWidget(info);

    // The heart belongs to the card itself and to no layout. It lies over the thumbnail, where
    // resizeEvent places it, and is not dimmed along with that area.
    m_heart = new kit::Button(QString(), this);
    m_heart->setObjectName(QStringLiteral("file-card-heart"));
    m_heart->setVariant(QStringLiteral("ghost"));
    m_heart->setSize(QStringLiteral("icon-sm"));
    m_heartFade = new QGraphicsOpacityEffect(m_heart);
    m_heartFade->setOpacity(0);
    m_heart->setGraphicsEffect(m_heartFade);
    m_heartAnimation = new QPropertyAnimation(m_heartFade, "opacity", this);
    m_heartAnimation->setDuration(150);
    connect(m_heart, &QAbstractButton::clicked, this, [this] {
        if (m_hooks.toggleFavorite)
            m_hooks.toggleFavorite(m_entry.fullPath, m_favorite);
    });
    // The signal is application-wide, so both sides are tested: the heart has to react when the
    // focus enters one of the card's children and when it leaves.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            refreshHeart();
    });
    // The heart and lock are pictures drawn in advance, so they are made anew for the new theme.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        refreshHeart();
        refreshDimming();
    });
    refreshDimming();
    refreshHeart();
}

FileCard::~FileCard()
{
    // Children losing the focus while they are destroyed must not reach this card.
    disconnect(m_focusWatch);
}

void FileCard::setFileEntry(const workspace::FileEntry& entry)
{
    // This has to be worked out before m_entry is overwritten. A change of the name or the
    // read-only flag alone keeps the thumbnail.
    const bool reload = !m_hasEntry || entry.fullPath != m_entry.fullPath || entry.size != m_entry.size
        || entry.mtime != m_entry.mtime;
    m_entry = entry;
    m_hasEntry = true;
    setProperty("data-id", entry.fullPath);
    m_name->setValue(entry.name);
    m_name->label()->setToolTip(entry.name);
    refreshTime();
    refreshDimming();
    if (reload) {
        // Idle marks the image as out of date. A card far from view stops here and loads once
        // setNearView(true) finds it Idle.
        m_state = Thumbnail::Idle;
        if (m_nearView)
            load();
    }
}

void FileCard::setNow(const QDateTime& now)
{
    m_now = now;
    refreshTime();
}

void FileCard::refreshTime()
{
    // An entry without a modification time shows no phrase. Until setNow has supplied a valid
    // clock, the system time in UTC is used.
    if (!m_entry.mtime) {
        m_time->clear();
        return;
    }
    m_time->setText(
        relativeTimeFromNow(*m_entry.mtime, m_now.isValid() ? m_now : QDateTime::currentDateTimeUtc()));
}

void FileCard::setNearView(bool near)
{
    if (near == m_nearView)
        return;
    m_nearView = near;
    if (near) {
        // A Failed card is not asked for again when it comes back into view; it keeps its sign
        // until setFileEntry sees a changed path, size or time.
        if (m_state == Thumbnail::Idle)
            load();
        return;
    }
    // Far from view a card gives its image back (the loader keeps it in its cache), and
    // stops waiting for one.
    if (m_state == Thumbnail::Loading)
        m_thumbnails.cancel(this);
    if (m_state == Thumbnail::Loaded || m_state == Thumbnail::Loading) {
        m_preview->setImage({});
        m_state = Thumbnail::Idle;
    }
}

ThumbnailLook FileCard::look() const
{
    // Drawn for a box a little larger than the card's, so that small changes of the
    // window's width reuse the image scaled down.
    constexpr int step = 64;
    // The inner width is rounded up to a multiple of 64, and is at least 64. A card 200 wide has
    // 198 inside and gets a 256 x 192 box; up to a width of 258 the box stays the same, and 259
    // moves it to 320 x 240.
    const int width = std::max(step, (this->width() - 2 + step - 1) / step * step);
    ThumbnailLook look;
    look.box = QSize(width, static_cast<int>(std::lround(width * 0.75)));
    look.ratio = devicePixelRatioF();
    look.dark = m_dark;
    return look;
}

void FileCard::load(bool keepShown)
{
    if (m_state == Thumbnail::Loading)
        m_thumbnails.cancel(this);
    // The state is set before the request because the answer may arrive during the call itself;
    // the callback accepts an answer only while Loading.
    m_state = Thumbnail::Loading;
    m_look = look();
    const QString path = m_entry.fullPath;
    // The guarded pointer becomes null when the card is destroyed, so a late answer is dropped.
    QPointer<FileCard> self(this);
    m_thumbnails.request(m_entry, m_look, this, [self, path](const ThumbnailLoader::Result& result) {
        // A later entry of another document supersedes this answer.
        if (!self || self->m_entry.fullPath != path || self->m_state != Thumbnail::Loading)
            return;
        self->showThumbnail(result);
    });
    // If the answer has already come, showThumbnail has set the final state and the pulse must not
    // cover it. With keepShown the old image stays up until the new one replaces it.
    if (m_state == Thumbnail::Loading && !keepShown) {
        m_preview->hide();
        m_failure->hide();
        m_pulse->show();
    }
}

void FileCard::showThumbnail(const ThumbnailLoader::Result& result)
{
    m_state = result.ok ? Thumbnail::Loaded : Thumbnail::Failed;
    m_pulse->hide();
    if (result.ok) {
        m_failure->hide();
        m_preview->setImage(result.image);
        m_preview->show();
        placePreview();
    } else {
        m_preview->setImage({});
        m_preview->hide();
        icons::IconOptions options;
        options.color = currentColors().mutedForeground;
        options.color.setAlphaF(0.5);
        options.strokeWidth = 1.5;
        m_failure->setPixmap(icons::pixmap("ban", 32, options, devicePixelRatioF()));
        m_failure->show();
    }
    // The property lets the style sheet tell a failed thumbnail apart, which takes effect only
    // after the repolish.
    m_thumbArea->setProperty("failed", m_state == Thumbnail::Failed);
    repolish(m_thumbArea);
    // A failed card offers no heart, so the new state has to reach it.
    refreshHeart();
}

void FileCard::placePreview()
{
    const QRect box = m_thumbArea->rect();
    m_pulse->setGeometry(box);
    m_failure->setGeometry(box);
    m_preview->setGeometry(box);
}

void FileCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The 2 stands for the left and right margins: a width of 200 gives 148.5, rounded to 149. The
    // lower bound keeps a very narrow card from asking for a negative height.
    m_thumbArea->setFixedHeight(std::max(0, static_cast<int>(std::lround((width() - 2) * 0.75))));
    placePreview();
    // A box that outgrew the drawn one, or shrank well below it, gets a thumbnail of its size.
    if (m_state == Thumbnail::Loaded && m_nearView && look().box != m_look.box)
        load(true);
    // The heart stays 4 pixels from the top right corner, and is raised to remain above the
    // thumbnail.
    m_heart->move(width() - m_heart->width() - 4, 4);
    m_heart->raise();
}

void FileCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setProperty("selected", selected);
    repolish(this);
}

void FileCard::setDisabled(bool disabled)
{
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    m_name->setEditable(!disabled);
    refreshDimming();
    refreshHeart();
}

void FileCard::setFavorite(bool favorite)
{
    if (favorite == m_favorite)
        return;
    m_favorite = favorite;
    refreshHeart();
}

void FileCard::setDarkMode(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // A loading card restarts with the new look and a loaded one keeps its image meanwhile. Idle
    // and Failed cards only remember the flag, which look() reads at their next load.
    if (m_state == Thumbnail::Loaded || m_state == Thumbnail::Loading)
        load(m_state == Thumbnail::Loaded);
}

void FileCard::setFolderText(const QString& text)
{
    // The grandparent of the name is the whole info panel, so this depends on the nesting built in
    // the constructor. The name label's own tooltip still wins over the name.
    m_name->parentWidget()->parentWidget()->setToolTip(text);
}

void FileCard::refreshDimming()
{
    const bool dim = m_disabled || m_entry.readonly;
    for (QWidget* part : { m_thumbArea, m_nameRow }) {
        if (dim) {
            // A widget owns its graphics effect and deletes the old one when another is set, so
            // each part needs its own and none may be kept for reuse.
            auto* effect = new QGraphicsOpacityEffect(part);
            effect->setOpacity(0.5);
            part->setGraphicsEffect(effect);
        } else {
            part->setGraphicsEffect(nullptr);
        }
    }
    m_lock->setVisible(m_entry.readonly);
    if (m_entry.readonly) {
        icons::IconOptions options;
        options.strokeWidth = 2.4;
        m_lock->setPixmap(icons::pixmap("lock", 12, options, devicePixelRatioF()));
    }
}

bool FileCard::isHeartShown() const
{
    // This test comes first, so even a favourite shows no heart when it is disabled or its
    // thumbnail failed.
    if (m_state == Thumbnail::Failed || m_disabled)
        return false;
    if (m_favorite)
        return true;
    QWidget* focus = QApplication::focusWidget();
    return m_hovered || (focus && isAncestorOf(focus));
}

void FileCard::refreshHeart()
{
    const bool available = m_state != Thumbnail::Failed && !m_disabled;
    m_heart->setVisible(available);
    m_heart->setToolTip(
        m_favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"));
    m_heart->setAccessibleName(m_heart->toolTip());
    m_heart->setIcon(heartIcon(m_favorite));
    m_heart->setProperty("filled", m_favorite);
    const double target = isHeartShown() ? 1.0 : 0.0;
    // A favourite or an unavailable heart jumps to its opacity at once; only showing and hiding by
    // hover or focus fades.
    if (m_favorite || !available) {
        m_heartAnimation->stop();
        m_heartFade->setOpacity(target);
    } else if (m_heartFade->opacity() != target && m_heartAnimation->endValue() != target) {
        m_heartAnimation->stop();
        // Starting from the present opacity lets a fade turn round halfway without a jump, for
        // instance from 0.4 back to 0.
        m_heartAnimation->setStartValue(m_heartFade->opacity());
        m_heartAnimation->setEndValue(target);
        m_heartAnimation->start();
    }
}

void FileCard::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    m_hovered = true;
    refreshHeart();
}

void FileCard::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    m_hovered = false;
    refreshHeart();
}

void FileCard::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are passed on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    if (m_hooks.pressed)
        m_hooks.pressed(this, event->modifiers());
    event->accept();
}

void FileCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Small movements during a click are not a drag; the horizontal and vertical distances are
    // added and compared with the platform's threshold.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the hook runs, so one press starts at most one drag, even if the release
    // never reaches this card.
    m_pressed = false;
    if (m_hooks.dragStarted)
        m_hooks.dragStarted(this);
}

void FileCard::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
}

bool FileCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_thumbArea && event->type() == QEvent::MouseButtonDblClick) {
        if (!m_disabled && m_state != Thumbnail::Failed && m_hooks.open)
            m_hooks.open(m_entry.fullPath);
        // The double click is consumed even when nothing opens; otherwise it would travel up to
        // the card and count as another press.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace brivo::ui
