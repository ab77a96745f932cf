#pragma once

#include "scroll_style.h"

#include <QPlainTextEdit>

#include <string>

namespace porlak {

// The multi-line text box that holds the document's whole text.
//
// clicked(): the left button pressed and released inside the text area (not on a
// scroll bar); of a double click only the first click counts.
// keyDown(): every key press that reaches the box but Tab and Shift+Tab, which move
// the focus; modifier keys alone, F10, Alt combinations and auto-repeats count.
// userEdited(): any change of the text by the user, by whatever means; never a text
// set by setMemoText.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget* parent);

    // Replaces the whole text; this is no edit by the user.
    void setMemoText(std::u16string text);
    // The whole text, U+000A between lines.
    std::u16string memoText() const;

    // Shown bars are always on, hidden ones always off; lines wrap at the box's right
    // edge when there is no horizontal bar. Text, caret, selection and scroll
    // position stay as they are.
    void setScrollBars(TScrollStyle style);
    TScrollStyle scrollBars() const { return scroll_bars_; }

signals:
    void clicked();
    void keyDown();
    void userEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyScrollBars();

    TScrollStyle scroll_bars_ = ssNone;
    bool setting_text_ = false;
    bool left_pressed_ = false;
};

}  // namespace porlak
