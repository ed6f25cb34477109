#pragma once

#include "app/ui/properties/PanelInput.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace brivo::app {
class CommandManager;
class FormattedKeysStore;
class SettingsStore;
} // namespace brivo::app

namespace brivo::ui::kit {
class Button;
class NumberField;
class Popover;
class Toggle;
} // namespace brivo::ui::kit

namespace brivo::ui {

// What the rows read besides their input.
struct PanelContext {
    app::CommandManager* commands = nullptr;
    app::FormattedKeysStore* keys = nullptr;
    app::SettingsStore* settings = nullptr;
    // False for a field the edited records cannot keep (a preset without that field).
    std::function<bool(const std::string& field)> isEditable;
};

// A change of one record per input record, where each record keeps its own values.
using RecordChanges = std::vector<std::pair<PanelRecord, Json>>;

// One row (or a few lines) of the properties panel: persistent controls that show the
// panel input and report each change; a row never changes a shape itself.
class PanelRow : public QWidget {
    Q_OBJECT
public:
    explicit PanelRow(QWidget* parent = nullptr);

    virtual void setInput(const PanelInput& input) = 0;
    // setInput with an input the caller shares, which a row that keeps its input keeps
    // without a copy of each record.
    void setSharedInput(const std::shared_ptr<const PanelInput>& input);
    // Lets go of the input kept for later changes, which a hidden row sends none of: the
    // records of a closed document are not held past it.
    void releaseInput();

    // The same fields for every record.
    std::function<void(const Json&)> onChange;
    std::function<void(const RecordChanges&)> onChangeEach;
    // A drag begins (true) or ends (false): its changes make one step.
    std::function<void(bool)> onGesture;

protected:
    void send(const Json& change) const;
    // One change per record; sent as one record when they are all the same.
    void sendEach(const PanelInput& input, const std::vector<Json>& changes) const;
    // A line of controls side by side with 6 px gaps.
    QHBoxLayout* addLine();
    // For the row's later changes: the input as given to setInput, and that input again.
    void keepInput(const PanelInput& input);
    const PanelInput& keptInput() const { return m_kept ? *m_kept : m_own; }

private:
    QVBoxLayout* m_lines;
    const std::shared_ptr<const PanelInput>* m_offered = nullptr;
    std::shared_ptr<const PanelInput> m_kept;
    PanelInput m_own;
};

enum class ToggleSend {
    WhenTurnedOn, // pressing a pressed toggle sends nothing
    OnEveryPress,
};

// An extra-small value toggle titled `title` (tooltip, accessible and object name).
kit::Toggle* valueToggle(QWidget* parent, const QString& title, ToggleSend mode, std::function<void()> send);
// A 28 px ghost icon button with a tooltip.
kit::Button* iconButton(QWidget* parent, const QString& title, const QString& icon, int iconSize = 16);
// A popover sized to its content, with `padding` around and `spacing` between its parts.
kit::Popover* contentPopover(QWidget* parent, int padding, int spacing = 6);
void setTitle(QWidget* widget, const QString& title);
// A number field showing `value`; text being typed stays while the value is unchanged.
void showNumber(kit::NumberField* field, std::optional<double> value);
// A 28 px number field titled `title` (tooltip, accessible and object name). After each
// commit it shows the value it is given again, so a change that was not taken reverts.
kit::NumberField* numberField(
    QWidget* parent, const QString& title, int width, std::function<void(double)> commit);
// "Name ⎯ key" with the formatted key of `command`.
QString keyTitle(const QString& name, const app::FormattedKeysStore* keys, const char* command);
// " ⎯ " between the parts of a title.
QString titled(const QString& name, const QString& detail);

} // namespace brivo::ui
