#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace brivo::host {

// The developer tools of this program: a read-only view of the recent log, live.
class DevToolsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DevToolsWindow(QWidget* parent = nullptr);

    // Shows the one developer window, creating it on first use.
    static DevToolsWindow* open();

    QString text() const;

private:
    void appendLine(const QString& line);

    QPlainTextEdit* m_view = nullptr;
};

} // namespace brivo::host
