#pragma once

#include <QWidget>
#include <array>

namespace brivo::host {

struct WindowConfig;
class ResizeGrip;

// The window "main": no native frame, a translucent background and edge zones for
// resizing, since a frameless window has no system borders. The application puts
// its screen in with setContent; its title bar calls startDragging.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    explicit MainWindow(const WindowConfig& config, QWidget* parent = nullptr);

    void applyConfig(const WindowConfig& config);

    // Takes ownership of `content` and fills the window with it; replaces earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Moves the window with the pointer until the button is released.
    bool startDragging();
    bool startResizing(Qt::Edges edges);
    void toggleMaximize();

    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable);

    static constexpr int gripWidth = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutGrips();

    QWidget* m_content = nullptr;
    std::array<ResizeGrip*, 8> m_grips {};
    bool m_resizable = true;
};

} // namespace brivo::host
