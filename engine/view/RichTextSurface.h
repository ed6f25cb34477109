#pragma once

// The rich-text editor of the in-place text editor: a QTextEdit laid out as
// the canvas lays out text, with the marks, lists, alignment, hard breaks,
// typing rules and undo keys of the box text. Its document is the box's
// rich-text JSON (getJSON / setContent).

#include "engine/model/core.h"
#include "engine/view/RichTextDocument.h"

#include <QTextEdit>
#include <functional>
#include <string>

namespace brivo {

class CanvasTextLayout;

class RichTextSurface : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextSurface(QWidget* parent = nullptr);
    ~RichTextSurface() override;

    CanvasTextLayout& canvasLayout() const { return *m_layout; }
    // The shape's font, the zoom and the colour resolution runs are shown with.
    void setRunStyle(const richText::RunStyle& style);
    const richText::RunStyle& runStyle() const { return m_style; }

    Json getJSON() const;
    // Replaces the content without an update call; the text's own undo starts afresh.
    void setContent(const Json& doc);
    // The plain text of the document, as the emptiness test reads it.
    std::string getText() const;
    // "start", "end" or "all": where the caret goes as the surface takes the focus.
    void focusAt(const std::string& position);
    void selectAllText();

    void toggleMark(const std::string& mark); // "bold", "italic", "strike", "underline"
    bool isMarkActive(const std::string& mark) const;
    // "color", "fontFamily", "fontSize" or "fontWeight" of the "textStyle" mark.
    void setTextStyle(const std::string& attribute, const Json& value);
    void unsetTextStyle(const std::string& attribute);
    void setTextAlign(const std::string& align); // "left", "center", "right", "justify"
    void toggleBulletList();
    void toggleOrderedList();
    void setParagraph();
    bool sinkListItem();
    bool liftListItem();
    void insertHardBreak();
    void undoText();
    void redoText();

    // Called after every change of the document, not after setContent.
    std::function<void()> onUpdate;
    // Called before the surface handles a key; returning true consumes it.
    std::function<bool(QKeyEvent&)> onKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    bool handleShortcut(QKeyEvent& event);
    void applyInputRules();
    void applyPasteRules(const QString& pasted, int from, int to);
    // Removes the markers [whole, inner) and [innerEnd, wholeEnd) and gives the
    // text between them the mark; returns where the marked text ends.
    int markBetweenMarkers(int whole, int inner, int innerEnd, int wholeEnd, const std::string& mark);
    void wrapInList(bool bullet, int start);
    void changeMarks(int from, int to, const std::function<Json(const Json&)>& change);
    void changeStoredMarks(const std::function<Json(const Json&)>& change);
    void emitUpdate();

    CanvasTextLayout* m_layout = nullptr;
    richText::RunStyle m_style;
    bool m_silent = false;
};

// Whether the widget is the in-place editor's text being typed into; the
// application's key map leaves text keys to it then.
bool isRichTextEditing(const QWidget* widget);

// Marks kept in their fixed order, as a run's "marks" list holds them.
Json addMark(const Json& marks, const Json& mark);
Json removeMark(const Json& marks, const std::string& type);
bool hasMark(const Json& marks, const std::string& type);
// The "textStyle" attribute set (or null); a mark left with only nulls goes.
Json withTextStyle(const Json& marks, const std::string& attribute, const Json& value);

} // namespace brivo
