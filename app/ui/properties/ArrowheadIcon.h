#pragma once

#include "app/ui/icons/Icons.h"

#include <QIcon>
#include <QWidget>

namespace brivo::ui {

// The 16 px drawing of a line-end type at stroke 1.5 in the text colour; an unknown type
// draws as "flat". Turned, it points to the start of the line.
class ArrowheadIcon : public QWidget {
    Q_OBJECT
public:
    explicit ArrowheadIcon(QWidget* parent = nullptr);

    void setValue(const QString& type);
    QString value() const { return m_value; }
    void setRotated(bool rotated);

    static QIcon icon(const QString& type, bool rotated = false);
    // The same drawing for a kit button's setIconName, which redraws it with the theme.
    static QString iconName(const QString& type);
    static icons::IconOptions iconOptions(bool rotated);

    QSize sizeHint() const override { return { 16, 16 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    bool m_rotated = false;
};

} // namespace brivo::ui
