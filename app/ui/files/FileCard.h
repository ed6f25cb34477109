#pragma once

#include "app/ui/files/ThumbnailLoader.h"
#include "app/workspace/FileEntry.h"

#include <QFrame>
#include <functional>
#include <memory>

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace brivo::ui::kit {
class Button;
}

namespace brivo::ui {

class EditableLabel;

// A card's drawn page, centred in the thumbnail box and scaled down when larger.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// One document of the file grid: a 4:3 thumbnail of its first page (pulsing while it
// loads, a no-entry sign when it cannot be read), its name renamed in place, how long ago
// it changed, a lock when read-only and a heart for the favourites.
class FileCard : public QFrame {
    Q_OBJECT
public:
    enum class Thumbnail { Idle, Loading, Loaded, Failed };

    struct Hooks {
        std::function<void(const QString& path)> open;
        std::function<void(const QString& path, bool favorite)> toggleFavorite;
        std::function<void(const QString& path, const QString& newName)> rename;
        // A primary press on the card, and a drag that starts from it.
        std::function<void(FileCard* card, Qt::KeyboardModifiers)> pressed;
        std::function<void(FileCard* card)> dragStarted;
    };

    FileCard(ThumbnailLoader& thumbnails, const Hooks& hooks, QWidget* parent = nullptr);
    ~FileCard() override;

    // A freshly read entry reloads the thumbnail when its path, size or time changed.
    void setFileEntry(const workspace::FileEntry& entry);
    const workspace::FileEntry& fileEntry() const { return m_entry; }
    QString fullPath() const { return m_entry.fullPath; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setDisabled(bool disabled);
    bool isDisabled() const { return m_disabled; }
    void setFavorite(bool favorite);
    bool isFavorite() const { return m_favorite; }
    void setDarkMode(bool dark);
    void setFolderText(const QString& text);
    // Whether the card is in or near the viewport: only such cards hold a thumbnail.
    void setNearView(bool near);
    // The time phrase is computed against this clock.
    void setNow(const QDateTime& now);

    Thumbnail thumbnailState() const { return m_state; }
    ThumbnailView* preview() const { return m_preview; }
    QWidget* thumbnailArea() const { return m_thumbArea; }
    EditableLabel* nameLabel() const { return m_name; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* lockIcon() const { return m_lock; }
    kit::Button* heartButton() const { return m_heart; }
    // The heart shows for a favourite, or while the pointer is over the card or it holds the focus.
    bool isHeartShown() const;

    static constexpr int infoHeight = 58;
    static int heightForCardWidth(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Keeping the shown image while a new one builds, as after a resize or a theme change.
    void load(bool keepShown = false);
    ThumbnailLook look() const;
    void showThumbnail(const ThumbnailLoader::Result& result);
    void placePreview();
    void refreshDimming();
    void refreshHeart();
    void refreshTime();

    ThumbnailLoader& m_thumbnails;
    Hooks m_hooks;
    workspace::FileEntry m_entry;
    bool m_hasEntry = false;
    bool m_selected = false;
    bool m_disabled = false;
    bool m_favorite = false;
    bool m_dark = false;
    bool m_hovered = false;
    bool m_nearView = false;
    Thumbnail m_state = Thumbnail::Idle;
    ThumbnailLook m_look;
    QDateTime m_now;
    QPoint m_pressPos;
    bool m_pressed = false;

    QWidget* m_thumbArea = nullptr;
    ThumbnailView* m_preview = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_pulse = nullptr;
    QWidget* m_nameRow = nullptr;
    QLabel* m_lock = nullptr;
    EditableLabel* m_name = nullptr;
    QLabel* m_time = nullptr;
    kit::Button* m_heart = nullptr;
    QGraphicsOpacityEffect* m_heartFade = nullptr;
    QPropertyAnimation* m_heartAnimation = nullptr;
    QMetaObject::Connection m_focusWatch;
};

} // namespace brivo::ui
