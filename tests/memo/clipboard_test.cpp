#include "memo_fixture.h"

#include "codec/cp932.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace {

// A, the mark of 0x80, B, ≒ of 0x8790, 纊 of 0xED40, ￢ of 0xFA54, and a line break.
const std::string kCarrierBytes = "A\x80"
                                  "B\x87\x90\xED\x40\xFA\x54\r\n";
const QString kCarriersAsTheyLook = "A\uFFFDB\u2252\u7E8A\uFFE2\n";
const QString kExactType = "application/x-porlak-text";

std::string encoded(const std::u16string& text)
{
    auto result = porlak::cp932::encode(text);
    return result.ok() ? result.value() : std::string("(refused)");
}

}  // namespace

TEST_F(MemoTest, CopyCutAndPasteGoThroughTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    memo->setMemoText(u"one two");
    keys("S-C-Right C-c");
    EXPECT_EQ(clipboard->text(), "one ");
    EXPECT_EQ(memo->memoText(), u"one two");

    keys("C-x");
    EXPECT_EQ(state(), "|two");
    keys("End C-v");
    EXPECT_EQ(state(), "twoone |");

    // Windows and X11 keys do the same.
    keys("C-Home S-Right C-Ins End S-Ins");
    EXPECT_EQ(state(), "twoone t|");
}

// Other programs get the text as it looks; porlak, in this memo or another, the exact text.
TEST_F(MemoTest, CopiesKeepCarriersForPorlakAndShowThemPlainToOthers)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    memo->setMemoText(porlak::cp932::decode(kCarrierBytes));
    keys("C-a C-c");
    EXPECT_EQ(clipboard->text(), kCarriersAsTheyLook);
    ASSERT_TRUE(clipboard->mimeData()->hasFormat(kExactType));
    EXPECT_EQ(clipboard->mimeData()->data(kExactType).size(), qsizetype(memo->memoText().size() * 2));

    TextMemo other;
    other.setMemoText(u"");
    other.show();
    other.setFocus();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&other, &paste);
    EXPECT_EQ(encoded(other.memoText()), "A\x80"
                                         "B\x87\x90\xED\x40\xFA\x54\r\n");

    keys("C-x C-v C-v");
    EXPECT_EQ(encoded(memo->memoText()), kCarrierBytes + kCarrierBytes);
}

// What another program offers is taken as it is, a selector in it too.
TEST_F(MemoTest, PlainTextFromOtherProgramsIsPastedAsItIs)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    memo->setMemoText(u"");
    clipboard->setText("\u2252 \u2252\U000E01EF \uFFFD");
    keys("C-v");
    EXPECT_EQ(memo->memoText(), u"\u2252 \u2252\U000E01EF \uFFFD");
    EXPECT_EQ(encoded(memo->memoText().substr(0, 5)), "\x81\xE0 \x87\x90");

    // An odd length is no exact text of porlak's: the plain text stands.
    auto* data = new QMimeData;
    data->setText("plain");
    data->setData(kExactType, QByteArray("odd"));
    clipboard->setMimeData(data);
    keys("C-a C-v");
    EXPECT_EQ(memo->memoText(), u"plain");
}

TEST_F(MemoTest, DroppedTextKeepsCarriersFromPorlakAndIsPlainFromOthers)
{
    memo->setMemoText(u"[]");
    QWidget* area = memo->viewport();
    QFontMetrics metrics(memo->font());
    QPoint between(4 + metrics.horizontalAdvance("["), 8);
    auto drop = [&](QMimeData* data) {
        QDragEnterEvent enter(between, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(between, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QDropEvent event(between, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
        EXPECT_TRUE(event.isAccepted());
        delete data;
    };
    // As another porlak window drags it: the exact text, little-endian, beside the plain one.
    std::u16string exact = porlak::cp932::decode("\x80\x87\x90");
    QByteArray bytes;
    for (char16_t u : exact)
        bytes.append(char(u & 0xFF)).append(char(u >> 8));
    auto* from_porlak = new QMimeData;
    from_porlak->setText("\uFFFD\u2252");
    from_porlak->setData(kExactType, bytes);
    drop(from_porlak);
    EXPECT_EQ(encoded(memo->memoText()), "[\x80\x87\x90]");

    auto* from_others = new QMimeData;
    from_others->setText("\u2252");
    drop(from_others);
    EXPECT_EQ(encoded(memo->memoText()), "[\x81\xE0\x80\x87\x90]");
}

TEST_F(MemoTest, PastedLineBreaksBecomeOnes)
{
    QGuiApplication::clipboard()->setText("a\r\nb\rc\nd");
    memo->setMemoText(u"");
    keys("C-v");
    EXPECT_EQ(state(), "a\nb\nc\nd|");
    keys("Up");
    EXPECT_EQ(caret(), 5u);
}

TEST_F(MemoTest, ContextMenuOffersTheEditingActions)
{
    QGuiApplication::clipboard()->setText("clip");
    memo->setMemoText(u"abc");
    keys("S-Right");
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* cut = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen << action->text() + (action->isEnabled() ? "" : "-");
            if (action->text() == "Cu&t")
                cut = action;
        }
        ASSERT_TRUE(cut);
        cut->trigger();
        menu->close();
    });
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), memo->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(memo->viewport(), &event);
    EXPECT_EQ(seen, (QStringList{"&Undo-", "&Redo-", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
    EXPECT_EQ(state(), "|bc");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a");
    EXPECT_EQ(edited.count(), 1);
}

// Shift+F10 opens the menu as the Menu key does, its first usable item current, which a
// screen reader announces as the menu opens.
TEST_F(MemoTest, ShiftF10OpensTheMenuAtItsFirstUsableItem)
{
    QGuiApplication::clipboard()->setText("clip");
    memo->setMemoText(u"abc");
    QString current;
    // After the memo has made an item current, once the menu is open.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            current = menu->activeAction() ? menu->activeAction()->text() : "none";
            menu->close();
        });
    });
    press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(current, "&Paste");
}

TEST_F(MemoTest, PrimarySelectionFollowsTheSelectionAndMiddleClickPastesIt)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "this platform has no primary selection";
    // The mark and ≒ of 0x8790 go as they look to others and whole to porlak.
    memo->setMemoText(porlak::cp932::decode("\x80\x87\x90"
                                            "c\n"));
    keys("S-Right S-Right");
    EXPECT_EQ(clipboard->text(QClipboard::Selection), "\uFFFD\u2252");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    QPoint below(20, memo->viewport()->height() - 5);
    QMouseEvent press(QEvent::MouseButtonPress, below, memo->viewport()->mapToGlobal(below), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    EXPECT_EQ(encoded(memo->memoText()), "\x80\x87\x90"
                                         "c\r\n\x80\x87\x90");
    EXPECT_EQ(edited.count(), 1);
}
