/*
 * Drives the number and text fields with real key presses, clicks and focus changes, and checks
 * both the text shown and the values passed to onChange. A test creates the field, sets its
 * limits, value and callback, then hands it to FieldWindow, which shows and focuses it. Typing
 * changes only the text; Return or leaving the field is what commits it. A second input in the
 * window gives the focus somewhere to go.
 */
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/TextField.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brivo::ui::kit {
namespace {

// A window with the field under test and a second input to move the focus to.
struct FieldWindow {
    // Stands before the widgets because members are constructed in declaration order, and a
    // QWidget may be built only once the application exists.
    testing::AppReady ready;
    QWidget window;
    QLineEdit other;
    FieldWindow()
    {
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(&other);
        other.setObjectName("other");
    }
    // Adding the field to the layout makes the window its parent, so a field made with new is
    // deleted with the window. The window is activated before setFocus() because a widget gets
    // keyboard focus only in the active window.
    void show(QWidget* field)
    {
        window.layout()->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    void leave() { other.setFocus(); }
};

// Replaces the whole text as a user would, with key events instead of setText(), so the field sees
// an edit. It needs a field that is already shown.
void typeInto(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

TEST(NumberField, CommitTable)
{
    // An empty committed value means onChange must not be called at all. Numbers are limited
    // before they are sent: 150 becomes 100 and -5 becomes 0. Text without a number restores the
    // old value.
    struct Case {
        const char* typed;
        Qt::Key key; // Enter, or Tab for leaving the field
        const char* shown;
        std::optional<double> committed;
    } cases[] = {
        { "150", Qt::Key_Return, "100", 100 },
        { "abc", Qt::Key_Return, "50", std::nullopt },
        { "12.50", Qt::Key_Return, "12.5", 12.5 },
        { "-5", Qt::Key_Return, "0", 0 },
        { "12px", Qt::Key_Return, "12", 12 },
        { "50", Qt::Key_Return, "50", std::nullopt }, // equal to the value
        { "1e1", Qt::Key_Return, "10", 10 },
        { "30", Qt::Key_Tab, "30", 30 },
        { "zz", Qt::Key_Tab, "50", std::nullopt },
    };
    for (const auto& c : cases) {
        std::vector<double> commits; // outlives the window's last focus change
        FieldWindow w;
        auto* field = new NumberField;
        field->setMinValue(0);
        field->setMaxValue(100);
        // Each row starts from 50, which is why typing "50" commits nothing and "abc" falls back
        // to "50".
        field->setValue(50);
        field->onChange = [&](double v) { commits.push_back(v); };
        w.show(field);
        typeInto(field, c.typed);
        if (c.key == Qt::Key_Tab)
            w.leave();
        else
            QTest::keyClick(field, c.key);
        EXPECT_EQ(field->text().toStdString(), c.shown) << c.typed;
        if (c.committed) {
            // The size is asserted first because indexing an empty vector is undefined; it also
            // catches a commit sent twice.
            ASSERT_EQ(commits.size(), 1u) << c.typed;
            EXPECT_EQ(commits[0], *c.committed) << c.typed;
        } else
            EXPECT_TRUE(commits.empty()) << c.typed;
    }
}

TEST(NumberField, ArrowsStepTheTextWithoutCommitting)
{
    int commits = 0;
    FieldWindow w;
    auto* field = new NumberField;
    field->setMaxValue(100);
    // With the default step, 99 goes up to 100 and the second press stays at the maximum. With a
    // step of 0.5, Down then gives 99.5.
    field->setValue(99);
    field->onChange = [&](double) { ++commits; };
    w.show(field);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "100");
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "100");
    field->setStep(0.5);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), "99.5");
    EXPECT_EQ(commits, 0);
    // The arrows changed only the text, so Return is the first commit: 99.5 differs from the value
    // 99.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(commits, 1);
}

TEST(NumberField, WithoutOnChangeNothingCommits)
{
    FieldWindow w;
    auto* field = new NumberField;
    field->setValue(5);
    w.show(field);
    typeInto(field, "9");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "9"); // untouched: no commit rule runs
    w.leave();
    EXPECT_EQ(field->text(), "9");
    field->setFocus();
    // The arrow steps from the text, not from the value: the text "9" becomes "10", while a step
    // from the value 5 would give "6".
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "10");
}

TEST(NumberField, PresetsCommitAtOnceUnlimited)
{
    std::vector<double> commits;
    FieldWindow w;
    auto* field = new NumberField;
    field->setMaxValue(100);
    // The value is put above the maximum on purpose, to show that neither setValue() nor a preset
    // is limited to 100.
    field->setValue(200);
    field->setSelectValues({ 8, 200 });
    field->onChange = [&](double v) { commits.push_back(v); };
    w.show(field);
    ASSERT_NE(field->presetsButton(), nullptr);
    EXPECT_TRUE(field->presetsButton()->isVisible());
    QTest::mouseClick(field->presetsButton(), Qt::LeftButton);
    // The click returns while the menu is still open, so the menu can be found as the active
    // popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "200");
    // Triggering the action directly does not close the popup, so it is closed by hand before the
    // test goes on.
    menu->actions()[1]->trigger();
    menu->close();
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back(), 200); // equal to the value and above the maximum, still sent
    EXPECT_EQ(field->text(), "200");
}

TEST(NumberField, LabelAndUnitParts)
{
    FieldWindow w;
    auto* field = new NumberField;
    field->setLabel("W");
    field->setUnit("px");
    w.show(field);
    ASSERT_NE(field->labelWidget(), nullptr);
    EXPECT_EQ(field->labelWidget()->width(), 24);
    EXPECT_TRUE(field->unitWidget()->isVisible());
    EXPECT_EQ(field->height(), 28);
    // Disabling the field has to reach the unit part as well.
    field->setEnabled(false);
    EXPECT_FALSE(field->unitWidget()->isEnabled());
}

TEST(TextField, CommitRules)
{
    // Declared before the window, so it is destroyed after it; a focus change during teardown can
    // still call onChange, which writes here.
    QStringList changes;
    FieldWindow w;
    auto* field = new TextField;
    field->setValue("Rect");
    field->onChange = [&](const QString& t) { changes << t; };
    w.show(field);

    // Return reports the text even when it is unchanged, whereas losing the focus reports only an
    // edited text.
    QTest::keyClick(field, Qt::Key_Return); // unchanged, still reported
    EXPECT_EQ(changes, QStringList { "Rect" });
    w.leave(); // unchanged: nothing
    EXPECT_EQ(changes.size(), 1);

    field->setFocus();
    typeInto(field, "Box");
    EXPECT_EQ(changes.size(), 1); // typing changes only the copy
    w.leave();
    EXPECT_EQ(changes, (QStringList { "Rect", "Box" }));

    field->setFocus();
    typeInto(field, "Typed");
    // A value set from outside replaces the unfinished typing, even while the field has the focus.
    field->setValue("From outside");
    EXPECT_EQ(field->text(), "From outside");
}

TEST(TextField, LabelLinksToTheInput)
{
    testing::ensureApplication();
    TextField field;
    field.setLabel("X");
    ASSERT_NE(field.labelWidget(), nullptr);
    EXPECT_EQ(field.labelWidget()->buddy(), &field);
    // The label's "for" property repeats the field's id, and the second field below shows that ids
    // differ between fields.
    EXPECT_EQ(field.labelWidget()->property("for"), field.property("fieldId"));
    EXPECT_EQ(field.labelWidget()->width(), 28);
    TextField second;
    second.setLabel("Y");
    EXPECT_NE(second.property("fieldId"), field.property("fieldId"));
}

} // namespace
} // namespace brivo::ui::kit
