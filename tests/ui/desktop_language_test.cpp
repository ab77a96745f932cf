#include "window_fixture.h"

#include "display_text.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "go_to_line_dialog.h"
#include "message_box_answerer.h"
#include "reason_text.h"
#include "text_memo.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <locale.h>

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

// The drive box names the home folder and the root in the desktop's language, and a failed
// save says so in it: porlak's own words, the core's reasons worded again with their lines
// and characters, and the system's reason in the C library's words for that language.
TEST_F(DesktopLanguage, DriveNamesAndFailuresReadAsOnThatDesktop)
{
    const struct {
        QLocale::Language language;
        QString home, root, no_file, unencodable, system;
    } desktops[] = {
        {QLocale::Japanese, "ホーム", "ファイルシステム",
         "テキストを保存できませんでした: 保存先のファイルがありません",
         "%1 を保存できませんでした: 1 行目の “é” (U+00E9) は Shift-JIS で書けません",
         "%1 を保存できませんでした: 許可がありません"},
        {QLocale::English, "Home", "File System", "The text could not be saved: No file to save to",
         "%1 could not be saved: “é” (U+00E9) on line 1 can't be written in Shift-JIS",
         "%1 could not be saved: Permission denied"},
        {QLocale::C, "Home", "File System", "The text could not be saved: No file to save to",
         "%1 could not be saved: “é” (U+00E9) on line 1 can't be written in Shift-JIS",
         "%1 could not be saved: Permission denied"},
    };
    const QLocale::Language language = QLocale::system().language();
    const auto* desktop =
        std::find_if(std::begin(desktops), std::end(desktops), [&](const auto& d) { return d.language == language; });
    if (desktop == std::end(desktops))
        GTEST_SKIP() << "no expected texts for the desktop language " << QLocale::system().name().toStdString();

    write_bytes(temp_ / "a.txt", "alpha");
    start();
    auto* box = window_->DriveComboBox;
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->itemText(0), desktop->home);
    EXPECT_EQ(box->itemText(1), desktop->root);

    const auto save_failure = [&] {
        MessageBoxAnswerer answerer;
        window_->Memo_main->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(window_->Memo_main, Qt::Key_S, Qt::ControlModifier);
        QStringList texts;
        for (const SeenBox& box : answerer.boxes())
            texts.append(box.text);
        return texts.join(u'|');
    };
    typeIntoMemo("W");
    EXPECT_EQ(save_failure(), desktop->no_file);

    const QString file = display_path(temp_ / "a.txt");
    window_.reset();
    start();
    clickFile("a.txt");
    typeIntoMemo("é");
    EXPECT_EQ(save_failure(), desktop->unencodable.arg(file));

    // The C library words its reasons in the locale's language only where that locale is
    // installed (tests/ui/CMakeLists.txt makes one for the Japanese run).
    locale_t installed = ::newlocale(LC_MESSAGES_MASK, "", locale_t(0));
    if (installed)
        ::freelocale(installed);
    else if (language == QLocale::Japanese)
        GTEST_SKIP() << "the C library has no locale for " << QLocale::system().name().toStdString()
                     << " here (tests/ui/CMakeLists.txt makes one with localedef)";
    window_.reset();
    start();
    clickFile("a.txt");
    typeIntoMemo("b");
    std::filesystem::permissions(temp_ / "a.txt", std::filesystem::perms::owner_read);
    EXPECT_EQ(save_failure(), desktop->system.arg(file));
}

// The core's reasons with parts worded in turn; what the table doesn't know, and a file's
// name that reads like one of its words, stay as they are.
TEST_F(DesktopLanguage, ReasonsAreWordedWithTheirPartsKept)
{
    // clang-format off
    const struct {
        std::string reason;
        QString japanese;
    } reasons[] = {
        {"the invalid byte 0x81 on line 3 would join the line break after it",
         "3 行目の無効なバイト 0x81 が、後ろの改行とつながってしまいます"},
        {"the invalid byte 0x81 on line 2 would join the character “a” (U+0061) after it",
         "2 行目の無効なバイト 0x81 が、後ろの文字 “a” (U+0061)とつながってしまいます"},
        {"Disk quota exceeded; the old text is kept in /tmp/%1 the line break.txt~",
         "Disk quota exceeded。元のテキストは /tmp/%1 the line break.txt~ に残っています"},
        {"the drive it was loaded from, /media/a, b, is no longer there", "読み込み元のドライブ /media/a, b がもうありません"},
        {"a reason porlak never gives", "a reason porlak never gives"},
    };
    // clang-format on
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    for (const auto& r : reasons)
        EXPECT_EQ(reason_text(Failure{"/tmp/x.txt", r.reason}),
                  japanese ? r.japanese : QString::fromStdString(r.reason));
}

}  // namespace
}  // namespace porlak::testing
