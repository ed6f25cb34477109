#include "PaneTestEnv.h"
#include "app/ui/kit/Tooltip.h"
#include "engine/model/shapes/Line.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace brivo::ui {
namespace {

struct TooltipTextTest : ::testing::Test, testing::PaneEnv { };

// The characters of `text` that `font` and its fallbacks draw as the missing glyph.
QString missingGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            missing += glyph == 0;
    return missing ? text : QString();
}

// Every tooltip and title of the toolbar and the panel, with the separator before a key
// among them, is drawn without a missing-glyph box.
TEST_F(TooltipTextTest, EveryTooltipOfTheToolbarAndThePanelHasAllItsGlyphs)
{
    select({ rect(10, 10, 80, 60), add(editor().factory.createLine({ { 300, 300 }, { 400, 380 } })) });
    ASSERT_TRUE(panel().isVisible());

    QFont tipFont = interfaceFont();
    tipFont.setPixelSize(12);
    QFont titleFont = QApplication::font();
    titleFont.setPixelSize(12);
    // The running program sets its own face for the whole application at start-up; the
    // separator must reach the symbol face through the fallbacks then too.
    QFont startupFont(QStringLiteral("Archivo"));
    startupFont.setPixelSize(12);
    QStringList texts;
    QStringList missing;
    for (kit::Tooltip* tip : pane->findChildren<kit::Tooltip*>()) {
        texts << tip->text();
        missing << missingGlyphs(tip->text(), tipFont) << missingGlyphs(tip->text(), startupFont);
    }
    for (QWidget* w : pane->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty()) {
            texts << w->toolTip();
            missing << missingGlyphs(w->toolTip(), titleFont) << missingGlyphs(w->toolTip(), startupFont);
        }
    missing.removeAll(QString());
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Rectangle ⎯ R")));
    EXPECT_GT(texts.filter(QChar(0x23AF)).size(), 20);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

} // namespace
} // namespace brivo::ui
