#pragma once

#include "text_search.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace porlak {

class MemoSearch;
class TextMemo;

// The find window: small and modeless, a tool window of the main window that stays over
// it and never changes its layout, worded as a Japanese desktop words it on one. It finds
// in the memo, and with its second field shown replaces too. In it Enter finds the next
// match (replaces, with the second field), Shift+Enter the previous one, F3 and Shift+F3
// the same; Escape stops a long search, or closes the window and gives the focus back to
// the memo with the match still selected. What it found, or did not, it says in its last
// line. Its choices are kept while the program runs.
class FindWindow : public QWidget {
    Q_OBJECT

public:
    FindWindow(TextMemo* memo, QWidget* owner);

    // Ctrl+F and Ctrl+H: the window, with its field holding the memo's selection when
    // that lies within one line, else the last search, selected, and the focus in it.
    void openFind();
    void openReplace();
    // F3 and Shift+F3 in the memo: the last search again without the window, which opens
    // when there was none yet.
    void findNext();
    void findPrevious();

    MemoSearch* search() const { return search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(bool replacing);
    // Over the top right of the main window when first shown, within its screen.
    void place();
    memo::SearchOptions options() const;
    // The window's keys; false for any other.
    bool takeKey(QKeyEvent* key);
    void find(bool backwards);
    void replace();
    void replaceAll();
    void close();
    void say(const QString& message);

    TextMemo* memo_;
    MemoSearch* search_;
    bool replacing_ = false;
    bool placed_ = false;
    QLineEdit* pattern_;
    QLabel* replacement_label_;
    QLineEdit* replacement_;
    QCheckBox* match_case_;
    QCheckBox* match_width_;
    QPushButton* next_;
    QPushButton* previous_;
    QPushButton* replace_;
    QPushButton* replace_all_;
    QLabel* message_;
};

}  // namespace porlak
