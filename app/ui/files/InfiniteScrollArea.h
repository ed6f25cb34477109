#pragma once

#include "app/ui/kit/ScrollArea.h"

#include <functional>

namespace brivo::ui {

// A scroll area that asks for more content while its end marker is wholly in view: after
// every change of the counts, every scroll and every resize, until `count` reaches
// `totalCount`. A tall window is therefore filled page by page without scrolling.
class InfiniteScrollArea : public kit::ScrollArea {
    Q_OBJECT
public:
    explicit InfiniteScrollArea(QWidget* parent = nullptr);

    // The block that holds the content; the end marker is its last child, at its bottom.
    QWidget* inner() const { return m_inner; }
    QWidget* endMarker() const { return m_marker; }

    void setCounts(int count, int totalCount);
    void setLoading(bool loading);
    int count() const { return m_count; }
    int totalCount() const { return m_total; }
    bool isLoading() const { return m_loading; }

    // Runs fetchFirst (later, once) whenever the key differs from the last one.
    void setFetchFirstKey(const QString& key);
    std::function<void()> fetchFirst;
    std::function<void()> fetchMore;

    // Sets the content height and puts the end marker at its bottom.
    void setContentHeight(int height);
    bool isEndInView() const;

Q_SIGNALS:
    // After a scroll or a resize of the viewport.
    void viewportMoved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleCheck();
    void check();

    QWidget* m_inner = nullptr;
    QWidget* m_marker = nullptr;
    int m_count = 0;
    int m_total = 0;
    bool m_loading = false;
    bool m_checkQueued = false;
    bool m_firstQueued = false;
    QString m_firstKey;
    bool m_hasFirstKey = false;
};

} // namespace brivo::ui
