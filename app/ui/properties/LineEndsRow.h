#pragma once

#include "app/ui/helpers/Helpers.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace brivo::ui::kit {
class Toggle;
} // namespace brivo::ui::kit

namespace brivo::ui {

class ArrowheadPicker;

// Straight or curved line, and the markers at the line's start (tail) and end (head).
class LineEndsRow : public QWidget {
    Q_OBJECT
public:
    // The values all records share; nothing where they differ or are missing.
    struct Shown {
        std::optional<std::string> lineType;
        std::optional<std::string> tailEndType;
        std::optional<std::string> headEndType;
    };

    explicit LineEndsRow(QWidget* parent = nullptr);

    void setShown(const Shown& shown);

    // A record of the changed fields ({lineType: "curve"}, {headEndType: "dot"}, ...).
    std::function<void(const Json&)> onChange;

    kit::Toggle* straight() const { return m_straight; }
    kit::Toggle* curved() const { return m_curved; }
    ArrowheadPicker* start() const { return m_start; }
    ArrowheadPicker* end() const { return m_end; }

private:
    void send(const Json& change) const;

    kit::Toggle* m_straight;
    kit::Toggle* m_curved;
    ArrowheadPicker* m_start;
    ArrowheadPicker* m_end;
};

} // namespace brivo::ui
