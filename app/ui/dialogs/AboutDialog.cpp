/*
 * Builds a fixed column of logo, product name, link, version and notice, and ties the dialog's
 * open state to its store. Closing or opening the dialog writes to the store, and a change of the
 * store sets the dialog. Activated links leave through the callback given to the constructor.
 */
#include "app/ui/dialogs/AboutDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/Constants.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {
// The maker's notice under the version.
constexpr const char* kNotice = "Made by the Brivo team.";
} // namespace

// The link and version labels start without a parent; adding them to the column's layout gives
// them one, and the column in turn goes into the dialog body.
AboutDialog::AboutDialog(
    QWidget* window, app::DialogStore& store, std::function<void(const QString&)> openExternalLink)
    : kit::Dialog(window)
    , m_store(store)
    , m_openExternalLink(std::move(openExternalLink))
    , m_link(new QLabel)
    , m_version(new QLabel)
{
    setObjectName(QStringLiteral("about-dialog"));
    setTitle(QStringLiteral("About"));
    setHeaderVisible(false);
    panel()->setToolTip(QStringLiteral("About"));

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("about-content"));
    column->setFocusPolicy(Qt::TabFocus);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("about-logo"));
    // The pixel ratio is read once, here, so the logo is rendered for the screen the window is on
    // at construction.
    logo->setPixmap(icons::logoPixmap(48, window->devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    lines->addWidget(logo);
    auto* name = new QLabel(QString::fromLatin1(app::PRODUCT_INFO.productName));
    name->setObjectName(QStringLiteral("about-product-name"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500;"));
    lines->addWidget(name);

    const QString url = QString::fromLatin1(app::WEBSITE_URL);
    m_link->setObjectName(QStringLiteral("about-link"));
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setTextFormat(Qt::RichText);
    // Both values go into one arg call, so a percent sequence inside the address, such as %20, is
    // not taken for a placeholder. Escaping keeps quotes and ampersands from breaking the href
    // attribute.
    m_link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%1</a>")
                        .arg(url.toHtmlEscaped(), fixedColors().blue500.name()));
    m_link->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel emits linkActivated only while this is off; otherwise it would open the address
    // itself and bypass the callback.
    m_link->setOpenExternalLinks(false);
    connect(m_link, &QLabel::linkActivated, this, [this](const QString& href) {
        if (m_openExternalLink)
            m_openExternalLink(href);
    });
    lines->addWidget(m_link);
    lines->addSpacing(8);
    m_version->setObjectName(QStringLiteral("about-version"));
    m_version->setText(QStringLiteral("Version ") + QString::fromLatin1(app::PRODUCT_INFO.version));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setProperty("slot", QStringLiteral("dialog-description"));
    m_version->setStyleSheet(QStringLiteral("font-size: 12px;"));
    lines->addWidget(m_version);
    auto* notice = new QLabel(QString::fromLatin1(kNotice));
    notice->setObjectName(QStringLiteral("about-notice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setProperty("slot", QStringLiteral("dialog-description"));
    notice->setStyleSheet(QStringLiteral("font-size: 12px;"));
    lines->addWidget(notice);
    body()->addWidget(column, 1, Qt::AlignCenter);

    onOpenChange = [this](bool open) { m_store.show(open); };
    connect(&m_store, &app::PersistedStore::changed, this, [this] { setOpen(m_store.isOpen()); });
    // The store may already be open when the dialog is built, and the change that led to building
    // it does not reach a connection made during that emission.
    setOpen(m_store.isOpen());
}

// Below 768 px, 32 px of the width stay free and the result stops at 512: a width of 500 gives
// 468, 700 gives 512, and 768 gives 256. The height is 208 throughout.
QSize AboutDialog::contentSizeFor(const QRect& area) const
{
    // 16rem from a window width of 768 px, otherwise as wide as the window allows.
    return { area.width() >= 768 ? 256 : std::min(area.width() - 32, 512), 208 };
}

} // namespace brivo::ui
