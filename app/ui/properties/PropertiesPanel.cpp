/*
 * Stacks the property rows and their dividers in a scrolling column, picks those that suit the
 * selected records and the active tool, and keeps the panel at the top right of its area. setInput
 * drives a refresh: it shares the new records, builds the rows on the first visible input, then
 * walks the parts from top to bottom, feeding the shown ones. Edits travel back through callbacks
 * that addRow wires to the panel's own. Parts are matched to the visibility and editability tables
 * by object name, so a renamed row must be renamed there too.
 */
#include "app/ui/properties/PropertiesPanel.h"

#include "app/ui/kit/ScrollArea.h"
#include "app/ui/kit/Separator.h"
#include "app/ui/properties/AlignDistributeRows.h"
#include "app/ui/properties/CornersBordersRow.h"
#include "app/ui/properties/FillColorRow.h"
#include "app/ui/properties/FillStyleRow.h"
#include "app/ui/properties/FontFamilyRow.h"
#include "app/ui/properties/FontSizeRow.h"
#include "app/ui/properties/GeometryRows.h"
#include "app/ui/properties/LineEndsRow.h"
#include "app/ui/properties/OpacityRow.h"
#include "app/ui/properties/PenWidthRow.h"
#include "app/ui/properties/StrokeColorRow.h"
#include "app/ui/properties/StrokePatternRow.h"
#include "app/ui/properties/StrokeWidthRow.h"
#include "app/ui/properties/TextAlignRow.h"
#include "app/ui/properties/ZOrderRow.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Shape.h"

#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

namespace brivo::ui {

namespace {

// With nothing selected, one of these tools is what makes the panel appear; a selection shows it
// whatever the tool.
const std::set<std::string> kPanelTools = { "Rectangle", "Ellipse", "Text", "Image", "Icon", "Group", "Frame",
    "Line", "Connector", "Freehand", "Highlighter" };

// Gap in pixels to the area's top and right edges, and the least one left at the bottom.
constexpr int kEdge = 16;

// The line-end row in the panel: it shows the values the records share.
class LineEndsSlot : public PanelRow {
public:
    explicit LineEndsSlot(QWidget* parent)
        : PanelRow(parent)
        , m_row(new LineEndsRow(this))
    {
        // The slot carries the name the panel's tables look up.
        setObjectName(QStringLiteral("line-ends-row"));
        addLine()->addWidget(m_row);
        m_row->onChange = [this](const Json& change) { send(change); };
    }
    void setInput(const PanelInput& input) override
    {
        m_row->setShown({ shownText(input, "lineType"), shownText(input, "tailEndType"),
            shownText(input, "headEndType") });
    }

private:
    LineEndsRow* m_row;
};

// Which rows the input calls for.
struct Shown {
    Shown(const PanelInput& input, const std::optional<std::string>& tool)
        : input(input)
        , tool(tool)
    {
        // The types once: every row asks about several, and a selection may hold thousands.
        const Atom* last = nullptr;
        for (const PanelRecord& record : input) {
            if (const Shape* shape = record.shape().get()) {
                // A run of one type, as a selection mostly is, costs one look-up.
                if (last && *last == shape->type)
                    continue;
                // Points into a shape that the input keeps alive. For Rectangle, Rectangle,
                // Ellipse the set is written twice, not three times.
                last = &shape->type;
                types.insert(record.type());
            } else {
                last = nullptr;
                types.insert(record.type());
            }
        }
    }
    // The tool counts beside the selection: with a Text selected and Line as the tool, both "Text"
    // and "Line" are active.
    bool active(std::initializer_list<const char*> names) const
    {
        for (const char* type : names) {
            if ((tool && *tool == type) || types.count(type))
                return true;
        }
        return false;
    }
    // The transparent comparator lets active() look up a plain C string without building a
    // std::string each time.
    std::set<std::string, std::less<>> types;
    bool closedPath() const
    {
        // A class that is no path is asked once: a cast for each of thousands cost more.
        const std::type_info* noPath = nullptr;
        // Only the last class found to be no path is remembered; a mix of classes costs extra
        // casts but gives the same answer. Preset records skip the cast, and isClosedPath answers
        // false for them.
        return std::any_of(input.begin(), input.end(), [&](const PanelRecord& r) {
            if (const Shape* shape = r.shape().get()) {
                const std::type_info& type = typeid(*shape);
                if (&type == noPath)
                    return false;
                if (!dynamic_cast<const PathShape*>(shape)) {
                    noPath = &type;
                    return false;
                }
            }
            return r.isClosedPath();
        });
    }
    // References, not copies: both must outlive this object, which setInput keeps only for its own
    // run.
    const PanelInput& input;
    const std::optional<std::string>& tool;
};

} // namespace

PropertiesPanel::PropertiesPanel(PanelContext context, QWidget* parent)
    : FloatingSurface(parent)
    , m_context(std::move(context))
    , m_input(std::make_shared<const PanelInput>())
{
    setObjectName(QStringLiteral("properties-panel"));
    auto* outer = new QVBoxLayout(this);
    // One pixel on each side, plus the shadow below; fit() adds the same amounts back as 2 and 2 +
    // shadow, so the two must change together.
    outer->setContentsMargins(1, 1, 1, 1 + shadow);
    m_scroll = new kit::ScrollArea(this);
    outer->addWidget(m_scroll);
    m_column = new QWidget();
    m_column->setObjectName(QStringLiteral("properties-rows"));
    m_rows = new QVBoxLayout(m_column);
    m_rows->setContentsMargins(8, 8, 8, 8);
    m_rows->setSpacing(6);
    // Keeps the column from being squeezed below what its rows need, so a short panel scrolls
    // instead.
    m_rows->setSizeConstraint(QLayout::SetMinimumSize);
    m_scroll->setWidget(m_column);

    hide();
}

void PropertiesPanel::buildRows()
{
    // Most of what the panel costs, and the start shows it hidden: built when first shown.
    if (!m_parts.empty())
        return;
    // In the order they are shown, top to bottom.
    addRow(new FillColorRow(m_context, m_column));
    addRow(new FillStyleRow(m_column));
    addSeparator()->setObjectName(QStringLiteral("fill-separator"));
    addRow(new StrokeColorRow(m_context, m_column));
    addRow(new StrokeWidthRow(m_column));
    addRow(new StrokePatternRow(m_column));
    addRow(new CornersBordersRow(m_column));
    addRow(new PenWidthRow(m_column));
    addSeparator()->setObjectName(QStringLiteral("font-separator"));
    addRow(new FontFamilyRow(m_column));
    addRow(new FontSizeRow(m_column));
    addRow(new TextAlignRow(m_column));
    addSeparator()->setObjectName(QStringLiteral("line-ends-separator"));
    addRow(new LineEndsSlot(m_column));
    addSeparator()->setObjectName(QStringLiteral("opacity-separator"));
    addRow(new OpacityRow(m_column));
    addSeparator()->setObjectName(QStringLiteral("order-separator"));
    addRow(new ZOrderRow(m_context, m_column));
    addRow(new AlignDistributeRows(m_context, m_column));
    addSeparator()->setObjectName(QStringLiteral("geometry-separator"));
    addRow(new GeometryRows(m_column));
    // Takes up spare height, so the rows stay packed at the top.
    m_rows->addStretch(1);
}

void PropertiesPanel::prepare()
{
    // Rows an input has been shown in are not touched again.
    if (!m_parts.empty())
        return;
    buildRows();
    // An empty input shows nothing and teaches what the rows ask of a selection.
    const PanelInput none;
    for (Part& part : m_parts)
        if (part.row)
            part.row->setInput(none);
    // Style sheet matching is most of what a row costs the first time it is shown.
    ensurePolished();
}

// Parts are recorded in layout order, which setInput relies on to know what lies above a divider.
// A null row marks a divider. Each part starts hidden until setInput shows it.
void PropertiesPanel::add(QWidget* widget, PanelRow* row)
{
    m_rows->addWidget(widget);
    widget->hide();
    m_parts.push_back({ widget, row });
}

PanelRow* PropertiesPanel::addRow(PanelRow* row)
{
    // The panel's callback is looked up when a change arrives, not now, so it may be set or
    // replaced after the rows are built.
    row->onChange = [this](const Json& change) {
        if (onChange)
            onChange(change);
    };
    row->onChangeEach = [this](const RecordChanges& changes) {
        if (onChangeEach)
            onChangeEach(changes);
    };
    row->onGesture = [this](bool active) {
        if (onGesture)
            onGesture(active);
    };
    add(row, row);
    return row;
}

QWidget* PropertiesPanel::addSeparator()
{
    auto* line = new kit::Separator(Qt::Horizontal, m_column);
    auto* half = new QGraphicsOpacityEffect(line);
    half->setOpacity(0.5);
    line->setGraphicsEffect(half);
    add(line, nullptr);
    return line;
}

bool PropertiesPanel::isEditable(const QString& row) const
{
    // The fields each style row writes; a row none of whose fields the edited records can
    // keep is disabled rather than dropping what the user sets.
    static const std::map<QString, std::vector<std::string>> writes = {
        { "fill-color-row", { "fillColor" } },
        { "fill-style-row", { "fillStyle" } },
        { "stroke-color-row", { "strokeColor", "fontColor" } },
        { "stroke-width-row", { "strokeWidth" } },
        { "stroke-pattern-row", { "strokePattern", "roughness" } },
        { "corners-borders-row", { "corners", "borders", "borderPosition" } },
        { "pen-width-row", { "strokeWidth" } },
        { "font-family-row", { "fontFamily" } },
        { "font-size-row", { "fontSize" } },
        { "text-align-row", { "horzAlign", "vertAlign" } },
        { "line-ends-row", { "lineType", "headEndType", "tailEndType" } },
        { "opacity-row", { "opacity" } },
    };
    // Rows not in the table, such as the order and geometry rows, stay enabled, as do all rows
    // when the context gives no test.
    auto it = writes.find(row);
    if (it == writes.end() || !m_context.isEditable)
        return true;
    // One keepable field is enough: the stroke pattern row stays enabled if roughness can be kept
    // but strokePattern cannot.
    return std::any_of(it->second.begin(), it->second.end(), m_context.isEditable);
}

void PropertiesPanel::setInput(PanelInput input, const std::optional<std::string>& activeTool)
{
    // Shared with the rows that keep it: a selection of thousands is not copied once a row.
    m_input = std::make_shared<const PanelInput>(std::move(input));
    m_activeTool = activeTool;
    const PanelInput& records = *m_input;
    const Shown is(records, activeTool);
    const bool any = !records.empty();
    const bool visible = any || (activeTool && kPanelTools.count(*activeTool));
    if (visible)
        buildRows();
    const bool fill = is.active({ "Rectangle", "Ellipse", "Frame" }) || is.closedPath();
    const bool stroke = is.active({ "Rectangle", "Ellipse", "Icon", "Frame", "Line", "Connector" });
    // The pen row and the stroke width row both write strokeWidth, so a Freehand selected with a
    // Line gets the stroke width row alone.
    const bool pen = is.active({ "Freehand", "Highlighter" })
        && !is.active({ "Rectangle", "Ellipse", "Frame", "Line", "Connector" });
    const bool font = is.active({ "Rectangle", "Ellipse", "Text", "Frame" });
    const bool lineEnds = is.active({ "Line", "Connector" });
    // Keyed by object name; a part not listed here stays hidden. Most entries need one matching
    // type, but the stroke color row works the other way: a single Image or Group in the selection
    // hides it for all.
    const std::map<QString, bool> shown = {
        { "fill-color-row", fill },
        { "fill-style-row", fill },
        { "fill-separator", fill },
        { "stroke-color-row", !is.active({ "Image", "Group" }) },
        { "stroke-width-row", stroke },
        { "stroke-pattern-row", stroke },
        { "corners-borders-row", is.active({ "Rectangle", "Frame" }) },
        { "pen-width-row", pen },
        { "font-separator", font },
        { "font-family-row", font },
        { "font-size-row", font },
        { "text-align-row", font && !is.active({ "Frame" }) },
        { "line-ends-separator", lineEnds },
        { "line-ends-row", lineEnds },
        { "opacity-separator", any },
        { "opacity-row", any },
        { "order-separator", any },
        { "z-order-row", any },
        { "align-distribute-rows", records.size() > 1 },
        { "geometry-separator", is.active({ "Rectangle", "Ellipse", "Text", "Frame", "Image" }) },
        { "geometry-rows", is.active({ "Rectangle", "Ellipse", "Text", "Frame", "Image" }) },
    };
    // Turns true at the first shown row. For a lone Image the fill, stroke, font and line-end rows
    // are all hidden, so the opacity divider would come first and is dropped, while the order
    // divider below the opacity row stays.
    bool rowAbove = false;
    // Answers are matched by the address of the input. This works because setSharedInput hands
    // each row the very list that records refers to; a copy would miss them. It must stay open for
    // the whole loop.
    const ShownValuesScope values(records);
    for (Part& part : m_parts) {
        auto it = shown.find(part.widget->objectName());
        part.shown = it != shown.end() && it->second;
        // A divider only parts rows, so none opens the panel.
        if (!part.row && !rowAbove)
            part.shown = false;
        rowAbove = rowAbove || (part.shown && part.row);
        if (part.shown && part.row) {
            part.row->setSharedInput(m_input);
            part.row->setEnabled(isEditable(part.widget->objectName()));
        } else if (part.row && !visible) {
            // What the rows show stays; the records they kept for their changes go now, not
            // inside the next selection's refresh.
            part.row->releaseInput();
        }
        part.widget->setVisible(part.shown);
    }
    // Comes after the parts are set, since fit() measures the column with the rows now shown.
    setVisible(visible);
    if (visible)
        fit();
}

QStringList PropertiesPanel::shownParts() const
{
    QStringList names;
    // Qt also reports a widget as not visible while a parent is hidden, so the list is then empty
    // even though the parts keep their shown flags.
    if (!isVisible())
        return names;
    for (const Part& part : m_parts)
        if (part.shown)
            names << part.widget->objectName();
    return names;
}

void PropertiesPanel::place(const QRect& area)
{
    // Remembered so that later inputs, which change the height, can be fitted without a new call.
    m_area = area;
    fit();
}

void PropertiesPanel::fit()
{
    // Until place() gives an area there is nothing to fit into, and the geometry is left alone.
    if (m_area.isEmpty())
        return;
    // Redoes the layout at once; otherwise the size hint could still be that of the rows shown
    // before.
    m_rows->activate();
    const QSize rows = m_column->sizeHint();
    const int chrome = 2 + shadow;
    // An area 600 high leaves 600 - 32 = 568. Rows 700 high exceed that, so the panel takes 568
    // and scrolls. An area lower than 32 leaves 0, not a negative height.
    const int room = std::max(0, m_area.height() - 2 * kEdge);
    const bool scrolls = rows.height() + chrome > room;
    // The scroll bar's width is added to the panel, so the rows keep their full width beside it.
    const int bar = scrolls ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    const int w = rows.width() + 2 + bar;
    const int h = scrolls ? room : rows.height() + chrome;
    // QRect::right() is one less than left plus width, hence the + 1. In an area from 0 to 1000 a
    // panel 200 wide starts at 999 + 1 - 16 - 200 = 784 and ends 16 short of the edge.
    setGeometry(m_area.right() + 1 - kEdge - w, m_area.top() + kEdge, w, h);
    raise();
}

} // namespace brivo::ui
