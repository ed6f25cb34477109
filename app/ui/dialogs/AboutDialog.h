#pragma once

#include "app/ui/kit/Dialog.h"

#include <functional>

class QLabel;

namespace brivo::app {
class DialogStore;
}

namespace brivo::ui {

// Names the product: logo, name, web-site link, version and the maker's notice.
class AboutDialog : public kit::Dialog {
    Q_OBJECT
public:
    // `openExternalLink` hands the address to the shell service.
    AboutDialog(
        QWidget* window, app::DialogStore& store, std::function<void(const QString& url)> openExternalLink);

    QLabel* link() const { return m_link; }
    QLabel* versionLabel() const { return m_version; }

protected:
    QSize contentSizeFor(const QRect& area) const override;

private:
    app::DialogStore& m_store;
    std::function<void(const QString&)> m_openExternalLink;
    QLabel* m_link;
    QLabel* m_version;
};

} // namespace brivo::ui
