#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;

namespace brivo::ui::kit {

class Sheet;
class SidebarProvider;

// The side column of a SidebarProvider: on a wide window a gap in the row whose width
// animates over 200 ms, holding the column that slides out while collapsed; on a narrow
// window (below 768 px) a sheet of 18rem. Parts go into `inner()`.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    // Throws when `parent` is not inside a SidebarProvider.
    explicit Sidebar(QWidget* parent, const QString& side = QStringLiteral("left"),
        const QString& collapsible = QStringLiteral("offcanvas"),
        const QString& variant = QStringLiteral("sidebar"));

    QWidget* inner() const { return m_inner; }
    QVBoxLayout* innerLayout() const;
    QWidget* container() const { return m_container; }
    Sheet* mobileSheet() const { return m_sheet; }
    SidebarProvider& provider() const { return *m_provider; }
    QVariantAnimation* gapAnimation() const { return m_animation; }
    // The gap's width now (it animates towards 224 px open, 0 px collapsed off canvas).
    int gapWidth() const { return m_gap; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void setGap(int width);
    int targetGap() const;

    QPointer<SidebarProvider> m_provider;
    QString m_side;
    QString m_collapsible;
    QString m_variant;
    QWidget* m_container;
    QWidget* m_inner;
    Sheet* m_sheet = nullptr;
    QVariantAnimation* m_animation;
    int m_gap = 0;
    bool m_mobileShown = false;
};

} // namespace brivo::ui::kit
