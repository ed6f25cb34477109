#pragma once

#include <QFrame>
#include <QList>
#include <functional>

class QPushButton;
class QStackedWidget;

namespace brivo::ui::kit {

// A segmented list of triggers, each with a value, over optional content pages. A value
// that no trigger has leaves every trigger unselected.
class Tabs : public QWidget {
    Q_OBJECT
public:
    explicit Tabs(QWidget* parent = nullptr);

    // Adds a trigger; `content` (owned) shows while it is selected.
    QPushButton* addTab(const QString& value, const QString& text, QWidget* content = nullptr);
    void setValue(const QString& value);
    QString value() const { return m_value; }
    QPushButton* trigger(const QString& value) const;
    QFrame* list() const { return m_list; }

    // Called with the value of the trigger the user selects.
    std::function<void(const QString&)> onValueChange;

private:
    void showValue();

    QFrame* m_list;
    QStackedWidget* m_content = nullptr;
    QList<QPushButton*> m_triggers;
    QList<QWidget*> m_pages;
    QString m_value;
};

} // namespace brivo::ui::kit
