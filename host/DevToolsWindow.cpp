/*
 * Shows the buffered log in a read-only text view: the constructor fills it with the lines kept so
 * far, then a signal appends each new one.
 */
#include "host/DevToolsWindow.h"

#include "host/LogBuffer.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brivo::host {

DevToolsWindow::DevToolsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("devtools"));
    setWindowTitle(QStringLiteral("Developer tools"));
    resize(720, 420);

    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    // Once the view holds as many lines as the log buffer's capacity, the oldest are dropped.
    m_view->setMaximumBlockCount(static_cast<int>(LogBuffer::capacity));
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    LogBuffer::install();
    auto& log = LogBuffer::instance();
    m_view->setPlainText(log.lines().join(u'\n'));
    connect(&log, &LogBuffer::lineAdded, this, &DevToolsWindow::appendLine);
}

DevToolsWindow* DevToolsWindow::open()
{
    // The pointer clears itself when the closed window is deleted, so the next call builds a new
    // one.
    static QPointer<DevToolsWindow> window;
    if (!window) {
        window = new DevToolsWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Left open, this window does not keep the application running after the main window
        // closes.
        window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString DevToolsWindow::text() const
{
    return m_view->toPlainText();
}

void DevToolsWindow::appendLine(const QString& line)
{
    m_view->appendPlainText(line);
}

} // namespace brivo::host
