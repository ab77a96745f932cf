#include "window_fixture.h"

#include "file_list_box.h"
#include "go_to_line_dialog.h"
#include "message_box_answerer.h"
#include "text_memo.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace porlak::testing {
namespace {

using DesktopLanguage = WindowFixture;

// The items of the memo's right-click menu, read while it is open.
QStringList memoMenu(TextMemo* memo)
{
    QStringList items;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    items.append(action->text());
            menu->close();
        }
    });
    const QPoint at(30, 30);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo->viewport(), &event);
    return items;
}

// Qt's own texts follow the desktop's language, through Qt's translations; the memo's menu
// reads as on that desktop; porlak's own title and save question stay as they are.
// tests/ui/CMakeLists.txt runs these under a Japanese locale too.
TEST_F(DesktopLanguage, QtTextsAndTheMemoMenuFollowItAndOwnTextsStay)
{
    const struct {
        QLocale::Language language;
        QStringList menu;
        QStringList question_buttons;
    } desktops[] = {
        {QLocale::Japanese,
         {"元に戻す(&U)", "やり直し(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除(&D)", "すべて選択(&A)"},
         {"OK", "キャンセル"}},
        {QLocale::English, {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}, {"OK", "Cancel"}},
        {QLocale::C, {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}, {"OK", "Cancel"}},
    };
    const QLocale::Language language = QLocale::system().language();
    const auto* desktop =
        std::find_if(std::begin(desktops), std::end(desktops), [&](const auto& d) { return d.language == language; });
    if (desktop == std::end(desktops))
        GTEST_SKIP() << "no expected texts for the desktop language " << QLocale::system().name().toStdString();

    start();
    EXPECT_EQ(memoMenu(window_->Memo_main), desktop->menu);

    EXPECT_EQ(window_->windowTitle(), "porlak");
    clickMemo();
    MessageBoxAnswerer answerer({Answer::Cancel});
    window_->close();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    const SeenBox& question = answerer.boxes()[0];
    EXPECT_EQ(question.text, "save file?");
    EXPECT_EQ(question.title, "save");
    QStringList buttons = question.button_texts;
    buttons.sort();
    QStringList expected = desktop->question_buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
}

// The go-to-line window's own words are those of that desktop's editors.
TEST_F(DesktopLanguage, TheGoToLineWindowReadsAsOnThatDesktop)
{
    const struct {
        QLocale::Language language;
        QString title, label;
        QStringList buttons;
    } desktops[] = {
        {QLocale::Japanese, "行へ移動", "行番号 (1–2):", {"キャンセル", "移動"}},
        {QLocale::English, "Go To Line", "Line number (1–2):", {"Cancel", "Go To"}},
        {QLocale::C, "Go To Line", "Line number (1–2):", {"Cancel", "Go To"}},
    };
    const QLocale::Language language = QLocale::system().language();
    const auto* desktop =
        std::find_if(std::begin(desktops), std::end(desktops), [&](const auto& d) { return d.language == language; });
    if (desktop == std::end(desktops))
        GTEST_SKIP() << "no expected texts for the desktop language " << QLocale::system().name().toStdString();

    start();
    window_->Memo_main->setMemoText(u"one\ntwo");
    window_->FileListBox->setFocus();
    QTest::keyClick(window_->FileListBox, Qt::Key_G, Qt::ControlModifier);
    auto* dialog = window_->findChild<GoToLineDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), desktop->title);
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), desktop->label);
    QStringList buttons;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        buttons.append(button->text());
    buttons.sort();
    QStringList expected = desktop->buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
    dialog->reject();
}

}  // namespace
}  // namespace porlak::testing
