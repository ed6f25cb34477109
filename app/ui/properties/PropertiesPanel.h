#pragma once

#include "app/ui/editor/FloatingSurface.h"
#include "app/ui/properties/PanelRow.h"

#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace brivo::ui::kit {
class ScrollArea;
}

namespace brivo::ui {

class AlignDistributeRows;
class CornersBordersRow;
class FontFamilyRow;
class FontSizeRow;
class FillStyleRow;
class GeometryRows;
class OpacityRow;
class PenWidthRow;
class StrokePatternRow;
class StrokeWidthRow;
class TextAlignRow;
class ZOrderRow;

// The floating box at the right of the canvas that styles, orders, aligns and places the
// shapes it is given (or the active tool's preset). It reports every change and never
// changes a shape itself. Its rows are built when it is first shown (or prepared), then live
// as long as the panel and are updated in place.
class PropertiesPanel : public FloatingSurface {
    Q_OBJECT
public:
    explicit PropertiesPanel(PanelContext context, QWidget* parent = nullptr);

    void setInput(PanelInput input, const std::optional<std::string>& activeTool);
    // Builds and styles the rows ahead of the first input that shows them; shows nothing.
    void prepare();
    const PanelInput& input() const { return *m_input; }
    // The tool given with the input.
    const std::optional<std::string>& activeTool() const { return m_activeTool; }
    // Places the panel 16 px inside the top, right and bottom edges of `area`, as wide as its
    // rows; rows that do not fit scroll.
    void place(const QRect& area);

    std::function<void(const Json&)> onChange;
    std::function<void(const RecordChanges&)> onChangeEach;
    std::function<void(bool)> onGesture;

    // The rows and separators shown now, top to bottom, by object name.
    QStringList shownParts() const;
    kit::ScrollArea* scrollArea() const { return m_scroll; }

private:
    struct Part {
        QWidget* widget;
        PanelRow* row; // null for a separator
        bool shown = false;
    };
    void buildRows();
    void add(QWidget* widget, PanelRow* row);
    PanelRow* addRow(PanelRow* row);
    QWidget* addSeparator();
    void fit();
    bool isEditable(const QString& row) const;

    PanelContext m_context;
    std::shared_ptr<const PanelInput> m_input;
    std::optional<std::string> m_activeTool;
    kit::ScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_rows;
    std::vector<Part> m_parts;
    QRect m_area;
};

} // namespace brivo::ui
