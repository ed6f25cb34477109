#pragma once

// Read-only previews of shapes or of a page, drawn to fit their width; the
// height follows from a ratio. The file browser's cards show pages with them.

#include "engine/model/core.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

class Page;
class Shape;

class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setDarkMode(bool dark);
    bool darkMode() const { return m_darkMode; }
    void setMaxScale(double maxScale);
    void setScaleAdjust(double scaleAdjust);
    // Re-record every shape before drawing.
    void setUpdate(bool update);
    // Embedded web content is never shown in a preview; kept for callers.
    void setShowDOM(bool show) { m_showDOM = show; }

    // Draws again at the last measured size.
    void repaintPreview();
    void focusWrapper() { setFocus(Qt::OtherFocusReason); }
    QWidget* getWrapperRef() { return this; }

    // The last measured [width, height] and the drawn image.
    QSize measuredSize() const { return m_measured; }
    const QImage& image() const { return m_image; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    virtual double heightRatio() const = 0;
    virtual QImage render(QSize box, double ratio) const = 0;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void measure(bool force);

    bool m_darkMode = false;
    double m_maxScale = 1;
    double m_scaleAdjust = 1;
    bool m_update = false;
    bool m_showDOM = false;

private:
    QSize m_measured;
    QImage m_image;
};

class PYXShapeView : public PreviewView {
    Q_OBJECT
public:
    explicit PYXShapeView(QWidget* parent = nullptr);
    void setShapes(std::vector<std::shared_ptr<Shape>> shapes);
    void setHeightRatio(double ratio);

protected:
    double heightRatio() const override { return m_heightRatio; }
    QImage render(QSize box, double ratio) const override;

private:
    std::vector<std::shared_ptr<Shape>> m_shapes;
    double m_heightRatio = 0.75;
};

class PYXPageView : public PreviewView {
    Q_OBJECT
public:
    explicit PYXPageView(QWidget* parent = nullptr);
    void setPage(std::shared_ptr<Page> page);
    const std::shared_ptr<Page>& page() const { return m_page; }

protected:
    double heightRatio() const override;
    QImage render(QSize box, double ratio) const override;

private:
    std::shared_ptr<Page> m_page;
};

} // namespace brivo
