/*
 * Turns Qt's text box events into the memo's own signals: document changes become userEdited, key
 * presses keyDown, and a left press with its release clicked. Two flags carry state between calls:
 * setting_text_ silences changes made by the program, and left_pressed_ ties a release to its
 * press.
 */
#include "memo.h"

#include "qt_text.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace porlak {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    // Set before the connection below, so this first text doesn't count as an edit.
    setPlainText(QStringLiteral("Memo_main"));
    applyScrollBars();
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!setting_text_ && (removed != 0 || added != 0))
            emit userEdited();
    });
}

void Memo::setMemoText(std::u16string text)
{
    // contentsChange arrives during setPlainText, so the flag must be up around the call.
    setting_text_ = true;
    setPlainText(to_qstring(text));
    setting_text_ = false;
}

std::u16string Memo::memoText() const
{
    return to_u16string(toPlainText());
}

void Memo::setScrollBars(TScrollStyle style)
{
    if (style == scroll_bars_)
        return;
    scroll_bars_ = style;
    applyScrollBars();
}

void Memo::applyScrollBars()
{
    setHorizontalScrollBarPolicy(shows_horizontal_bar(scroll_bars_) ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(shows_vertical_bar(scroll_bars_) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
    setLineWrapMode(wraps_lines(scroll_bars_) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void Memo::keyPressEvent(QKeyEvent* event)
{
    const bool moves_focus =
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Sent before the base class handles the key, so a listener still sees the text as it was.
    if (!moves_focus)
        emit keyDown();
    QPlainTextEdit::keyPressEvent(event);
}

void Memo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        left_pressed_ = true;
    QPlainTextEdit::mousePressEvent(event);
}

void Memo::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click arrives as a double-click event, not as a press, so its
    // release finds the flag down.
    const bool click = left_pressed_ && viewport()->rect().contains(event->position().toPoint());
    left_pressed_ = false;
    if (click)
        emit clicked();
}

}  // namespace porlak
