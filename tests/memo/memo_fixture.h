#pragma once

#include "qstring_print.h"
#include "qstring_utf16.h"
#include "text_memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using porlak::TextMemo;

// A shown memo with the window's settings, and ways to drive it as a user would.
class MemoTest : public testing::Test {
protected:
    void SetUp() override
    {
        memo = std::make_unique<TextMemo>();
        // The text the window starts its memo with.
        memo->setMemoText(u"Memo_main");
        memo->resize(320, 200);
        memo->show();
        QApplication::setActiveWindow(memo.get());
        memo->setFocus();
        QApplication::processEvents();
    }

    static std::u16string u16(const QString& text) { return porlak::to_u16string(text); }
    static QString q(const std::u16string& text) { return porlak::to_qstring(text); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
               bool repeat = false)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text, repeat);
        QApplication::sendEvent(memo.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, repeat);
        QApplication::sendEvent(memo.get(), &up);
    }

    void type(const QString& text)
    {
        for (QChar c : text)
            press(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    }

    // Keys written as "Right", "S-End", "C-z", "C-S-Home", or 'text' to type.
    void keys(const QString& script)
    {
        for (const QString& token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.startsWith(QLatin1Char('\''))) {
                type(token.mid(1, token.size() - 2));
                continue;
            }
            Qt::KeyboardModifiers modifiers;
            QString name = token;
            while (name.size() > 2 && name[1] == QLatin1Char('-')) {
                modifiers |= name[0] == QLatin1Char('S')   ? Qt::ShiftModifier
                             : name[0] == QLatin1Char('C') ? Qt::ControlModifier
                                                           : Qt::AltModifier;
                name = name.mid(2);
            }
            static const QHash<QString, Qt::Key> kNames = {
                {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up},
                {"Down", Qt::Key_Down},   {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
                {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}, {"BS", Qt::Key_Backspace},
                {"Del", Qt::Key_Delete},  {"Enter", Qt::Key_Return},  {"Ins", Qt::Key_Insert},
            };
            Qt::Key key = kNames.contains(name) ? kNames.value(name) : Qt::Key(name[0].toUpper().unicode());
            ASSERT_TRUE(kNames.contains(name) || name.size() == 1) << token.toStdString();
            press(key, modifiers);
        }
    }

    std::size_t caret() const { return memo->caretPosition(); }
    std::size_t anchor() const { return memo->anchorPosition(); }

    // The text with the caret as "|" and, when something is selected, its other end as "[".
    QString state() const
    {
        QString text = q(memo->memoText());
        std::size_t c = caret(), a = anchor();
        if (a != c && a > c)
            text.insert(qsizetype(a), QLatin1Char('['));
        text.insert(qsizetype(c), QLatin1Char('|'));
        if (a != c && a < c)
            text.insert(qsizetype(a), QLatin1Char('['));
        return text;
    }

    std::unique_ptr<TextMemo> memo;
};

// Keys pressed on a text and what comes of it; a table of these runs through KeyTable.
struct KeyCase {
    const char16_t* text;
    const char* keys;          // as MemoTest::keys takes them
    const char16_t* expected;  // "|" the caret, "[" the other end of the selection
};

inline void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.keys;
}

class KeyTable : public MemoTest, public testing::WithParamInterface<KeyCase> {};
