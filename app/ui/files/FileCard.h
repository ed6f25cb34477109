#pragma once

#include "app/workspace/FileEntry.h"

#include <QFrame>
#include <functional>
#include <memory>

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace brivo {
class Page;
class PYXPageView;
} // namespace brivo

namespace brivo::ui::kit {
class Button;
}

namespace brivo::ui {

class EditableLabel;
class ThumbnailLoader;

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
    PYXPageView* preview() const { return m_preview; }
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
    void load();
    void showThumbnail(std::shared_ptr<Page> page);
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
    std::shared_ptr<Page> m_page;
    QDateTime m_now;
    QPoint m_pressPos;
    bool m_pressed = false;

    QWidget* m_thumbArea;
    PYXPageView* m_preview;
    QLabel* m_failure;
    QWidget* m_pulse;
    QWidget* m_nameRow;
    QLabel* m_lock;
    EditableLabel* m_name;
    QLabel* m_time;
    kit::Button* m_heart;
    QGraphicsOpacityEffect* m_heartFade;
    QPropertyAnimation* m_heartAnimation;
    QMetaObject::Connection m_focusWatch;
};

} // namespace brivo::ui
