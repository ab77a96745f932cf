/*
 * Builds one window that serves both finding and replacing, and turns its buttons and keys into
 * calls on a MemoSearch. Results come back as that object's signals, which set the message line
 * and switch the memo's Escape shortcut on while a search works and off when it ends. Keys reach
 * takeKey by two ways, the event filter on the two fields and keyPressEvent for the rest, so both
 * follow the same rules. The memo's selection or the last search fills the pattern on opening.
 */
#include "find_window.h"

#include "memo_search.h"
#include "qstring_utf16.h"
#include "text_memo.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace porlak {

namespace {

// Qt reports the main key as Return and the keypad's as Enter.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

FindWindow::FindWindow(TextMemo* memo, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      memo_(memo),
      search_(new MemoSearch(memo, this))
{
    setObjectName(QStringLiteral("FindWindow"));
    // The main window's font, which a window of its own does not inherit.
    setFont(owner->font());
    auto* pattern_label = new QLabel(tr("Fi&nd what:"), this);
    pattern_ = new QLineEdit(this);
    pattern_label->setBuddy(pattern_);
    replacement_label_ = new QLabel(tr("Re&place with:"), this);
    replacement_ = new QLineEdit(this);
    replacement_label_->setBuddy(replacement_);
    match_case_ = new QCheckBox(tr("Match &case"), this);
    match_width_ = new QCheckBox(tr("Match &width"), this);
    next_ = new QPushButton(tr("&Find Next"), this);
    previous_ = new QPushButton(tr("Find Pre&vious"), this);
    replace_ = new QPushButton(tr("&Replace"), this);
    replace_all_ = new QPushButton(tr("Replace &All"), this);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);

    auto* layout = new QGridLayout(this);
    layout->addWidget(pattern_label, 0, 0);
    layout->addWidget(pattern_, 0, 1);
    layout->addWidget(next_, 0, 2);
    layout->addWidget(replacement_label_, 1, 0);
    layout->addWidget(replacement_, 1, 1);
    layout->addWidget(previous_, 1, 2);
    layout->addWidget(match_case_, 2, 0, 1, 2);
    layout->addWidget(replace_, 2, 2);
    layout->addWidget(match_width_, 3, 0, 1, 2);
    layout->addWidget(replace_all_, 3, 2);
    layout->addWidget(message_, 4, 0, 1, 3);
    layout->setColumnMinimumWidth(1, 200);
    // The window follows its layout's size hint, so it shrinks or grows when open() hides or shows
    // the replacement row.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(pattern_, replacement_);
    setTabOrder(replacement_, match_case_);

    // Only the fields need the filter, as they would otherwise consume some of the window's keys
    // themselves.
    pattern_->installEventFilter(this);
    replacement_->installEventFilter(this);
    connect(next_, &QPushButton::clicked, this, [this] { find(false); });
    connect(previous_, &QPushButton::clicked, this, [this] { find(true); });
    connect(replace_, &QPushButton::clicked, this, &FindWindow::replace);
    connect(replace_all_, &QPushButton::clicked, this, &FindWindow::replaceAll);

    // Escape stops a long search from the memo too, but only then, so that the memo still
    // takes the key otherwise.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), memo, nullptr, nullptr, Qt::WidgetShortcut);
    stop->setEnabled(false);
    connect(stop, &QShortcut::activated, search_, &MemoSearch::stop);

    // Each outcome connected below calls ended(), which undoes the enabling done here; a new
    // outcome must do the same, or the memo would go on losing its Escape key.
    connect(search_, &MemoSearch::working, this, [this, stop] {
        stop->setEnabled(true);
        say(tr("Searching… Escape stops."));
        // The window says so even when F3 in the memo started the search, and leaves the
        // focus where it is.
        if (isHidden()) {
            place();
            setAttribute(Qt::WA_ShowWithoutActivating);
            show();
            // The attribute is put back at once, so that a later open() can activate the window as
            // usual.
            setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    });
    auto ended = [stop] { stop->setEnabled(false); };
    connect(search_, &MemoSearch::found, this, [this, ended](bool wrapped, bool backwards) {
        ended();
        if (!wrapped)
            say({});
        else if (backwards)
            say(tr("Passed the start of the text and went on from the end."));
        else
            say(tr("Passed the end of the text and went on from the start."));
    });
    connect(search_, &MemoSearch::notFound, this, [this, ended](const QString& text) {
        ended();
        say(tr("Cannot find “%1”.").arg(text));
        // With the window hidden the message can't be seen, so a sound tells of the failure.
        if (isHidden())
            QApplication::beep();
    });
    connect(search_, &MemoSearch::replacedAll, this, [this, ended](std::size_t count) {
        ended();
        say(count == 1 ? tr("Replaced 1 match.") : tr("Replaced %L1 matches.").arg(qulonglong(count)));
    });
    connect(search_, &MemoSearch::refused, this, [this, ended] {
        ended();
        say(tr("Nothing was replaced."));
    });
    connect(search_, &MemoSearch::stopped, this, [this, ended] {
        ended();
        say(tr("Search stopped."));
    });
}

void FindWindow::openFind()
{
    open(false);
}

void FindWindow::openReplace()
{
    open(true);
}

// Shared by both modes: the same widgets stay in place and only the replacement row and its
// buttons are hidden or shown, so the typed texts and choices carry over from one mode to the
// other.
void FindWindow::open(bool replacing)
{
    replacing_ = replacing;
    setWindowTitle(replacing ? tr("Replace") : tr("Find"));
    replacement_label_->setVisible(replacing);
    replacement_->setVisible(replacing);
    replace_->setVisible(replacing);
    replace_all_->setVisible(replacing);

    // The caret may stand before the anchor when the selection was made backwards: anchor 12 and
    // caret 5 give the range 5 to 12, seven units long.
    const std::size_t from = std::min(memo_->anchorPosition(), memo_->caretPosition());
    const std::size_t to = std::max(memo_->anchorPosition(), memo_->caretPosition());
    const memo::TextTree& text = memo_->text();
    // An empty selection, one longer than the field can hold or one across lines isn't taken as a
    // pattern. If there is no last search either, the field keeps what it had.
    if (from < to && to - from <= std::size_t(pattern_->maxLength()) && text.lineOf(from) == text.lineOf(to))
        pattern_->setText(to_qstring(text.slice(from, to - from)));
    else if (search_->hasLast())
        pattern_->setText(search_->lastText());

    place();
    show();
    raise();
    activateWindow();
    pattern_->setFocus(Qt::ShortcutFocusReason);
    pattern_->selectAll();
}

void FindWindow::place()
{
    // Only the first showing sets a position; afterwards the window stays where the user left it.
    if (placed_)
        return;
    placed_ = true;
    // Before the first showing the width and height aren't settled yet, and the position below is
    // reckoned from them.
    adjustSize();
    const QRect owner = parentWidget()->window()->geometry();
    QPoint at(owner.right() - width() - 24, owner.top() + 32);
    if (const QScreen* screen = parentWidget()->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the window is
        // larger than the screen area, which std::clamp doesn't allow; the window then starts at
        // the left edge. The same holds for the top.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
}

void FindWindow::findNext()
{
    // This repeats the stored search, not what the field now holds; find() is the one that reads
    // the field and the check boxes.
    if (search_->hasLast())
        search_->findAgain(false);
    else
        open(false);
}

void FindWindow::findPrevious()
{
    if (search_->hasLast())
        search_->findAgain(true);
    else
        open(false);
}

memo::SearchOptions FindWindow::options() const
{
    // The values are positional, case first and width second, so their order has to follow that of
    // SearchOptions.
    return {match_case_->isChecked(), match_width_->isChecked()};
}

void FindWindow::find(bool backwards)
{
    search_->find(pattern_->text(), options(), backwards);
}

void FindWindow::replace()
{
    search_->replace(pattern_->text(), replacement_->text(), options());
}

void FindWindow::replaceAll()
{
    search_->replaceAll(pattern_->text(), replacement_->text(), options());
}

void FindWindow::close()
{
    hide();
    parentWidget()->window()->activateWindow();
    memo_->setFocus(Qt::OtherFocusReason);
}

void FindWindow::say(const QString& message)
{
    message_->setText(message);
}

bool FindWindow::takeKey(QKeyEvent* key)
{
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // Keypad Enter carries the keypad modifier, and Shift is judged separately as the direction,
    // so neither counts as held here. Ctrl, Alt or Meta with Enter or F3 leaves the key untaken.
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (held == Qt::NoModifier && isEnter(key)) {
        // Outside a dialog a push button doesn't click on Enter by itself, so it is done here.
        // With Shift the focused button is passed over and the previous match is sought.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && !shift)
            button->click();
        else if (shift)
            find(true);
        else if (replacing_)
            replace();
        else
            find(false);
    } else if (held == Qt::NoModifier && key->key() == Qt::Key_F3) {
        find(shift);
    } else if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape) {
        // The first Escape during a search only stops it; another is needed to close the window.
        if (search_->running())
            search_->stop();
        else
            close();
    } else if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_F) {
        open(false);
    } else if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_H) {
        open(true);
    } else {
        return false;
    }
    return true;
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window's keys before the field's own (a field takes Ctrl+H for Backspace).
    if (event->type() == QEvent::KeyPress && takeKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void FindWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys that a focused button or check box leaves unhandled travel up to here.
    if (!takeKey(event))
        QWidget::keyPressEvent(event);
}

}  // namespace porlak
