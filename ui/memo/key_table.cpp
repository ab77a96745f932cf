/*
 * Finds a key's command by searching one constant table for the exact key and set of modifiers.
 * Small constexpr builders fill in the command of each row: a motion for Move and Select, a
 * placeholder for the other kinds. A combination without a row gives the default Command, of kind
 * None.
 */
#include "key_table.h"

namespace porlak::memo {
namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// The modifiers must match as a whole set, so Ctrl+Shift+Right needs a row of its own and isn't a
// case of Ctrl+Right.
struct Binding {
    int key;
    Qt::KeyboardModifiers modifiers;
    Command command;
};

constexpr Command move(Motion motion)
{
    return {Command::Move, motion};
}
constexpr Command select(Motion motion)
{
    return {Command::Select, motion};
}
// The motion means nothing for these kinds, but it takes part in Command's ==. NextChar is the
// field's default, so just(Command::Undo) equals a Command given only that kind.
constexpr Command just(Command::Kind kind)
{
    return {kind, Motion::NextChar};
}

// The first match wins, so a second row for the same key and modifiers would never be reached.
// Return and the keypad's Enter have different key codes, hence the rows for both.
const Binding kBindings[] = {
    {Qt::Key_Right, kNone, move(Motion::NextChar)},
    {Qt::Key_Left, kNone, move(Motion::PrevChar)},
    {Qt::Key_Right, kControl, move(Motion::NextWord)},
    {Qt::Key_Left, kControl, move(Motion::PrevWord)},
    {Qt::Key_Down, kNone, move(Motion::NextLine)},
    {Qt::Key_Up, kNone, move(Motion::PrevLine)},
    {Qt::Key_PageDown, kNone, move(Motion::NextPage)},
    {Qt::Key_PageUp, kNone, move(Motion::PrevPage)},
    {Qt::Key_Home, kNone, move(Motion::StartOfLine)},
    {Qt::Key_End, kNone, move(Motion::EndOfLine)},
    {Qt::Key_Home, kControl, move(Motion::StartOfText)},
    {Qt::Key_End, kControl, move(Motion::EndOfText)},
    {Qt::Key_Right, kShift, select(Motion::NextChar)},
    {Qt::Key_Left, kShift, select(Motion::PrevChar)},
    {Qt::Key_Right, kControl | kShift, select(Motion::NextWord)},
    {Qt::Key_Left, kControl | kShift, select(Motion::PrevWord)},
    {Qt::Key_Down, kShift, select(Motion::NextLine)},
    {Qt::Key_Up, kShift, select(Motion::PrevLine)},
    {Qt::Key_PageDown, kShift, select(Motion::NextPage)},
    {Qt::Key_PageUp, kShift, select(Motion::PrevPage)},
    {Qt::Key_Home, kShift, select(Motion::StartOfLine)},
    {Qt::Key_End, kShift, select(Motion::EndOfLine)},
    {Qt::Key_Home, kControl | kShift, select(Motion::StartOfText)},
    {Qt::Key_End, kControl | kShift, select(Motion::EndOfText)},
    {Qt::Key_A, kControl, just(Command::SelectAll)},
    {Qt::Key_Z, kControl, just(Command::Undo)},
    {Qt::Key_Backspace, kAlt, just(Command::Undo)},
    {Qt::Key_Y, kControl, just(Command::Redo)},
    {Qt::Key_Z, kControl | kShift, just(Command::Redo)},
    {Qt::Key_Backspace, kAlt | kShift, just(Command::Redo)},
    {Qt::Key_C, kControl, just(Command::Copy)},
    {Qt::Key_Insert, kControl, just(Command::Copy)},
    {Qt::Key_Copy, kNone, just(Command::Copy)},
    {Qt::Key_X, kControl, just(Command::Cut)},
    {Qt::Key_Delete, kShift, just(Command::Cut)},
    {Qt::Key_Cut, kNone, just(Command::Cut)},
    {Qt::Key_V, kControl, just(Command::Paste)},
    {Qt::Key_Insert, kShift, just(Command::Paste)},
    {Qt::Key_Paste, kNone, just(Command::Paste)},
    {Qt::Key_Delete, kNone, just(Command::DeleteNext)},
    {Qt::Key_Backspace, kNone, just(Command::DeletePrevious)},
    {Qt::Key_Backspace, kShift, just(Command::DeletePrevious)},
    {Qt::Key_Delete, kControl, just(Command::DeleteNextWord)},
    {Qt::Key_Backspace, kControl, just(Command::DeletePreviousWord)},
    {Qt::Key_Return, kNone, just(Command::NewLine)},
    {Qt::Key_Enter, kNone, just(Command::NewLine)},
    {Qt::Key_Return, kShift, just(Command::NewLine)},
    {Qt::Key_Enter, kShift, just(Command::NewLine)},
};

}  // namespace

Command commandFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad Enter arrives as Key_Enter with KeypadModifier; with that flag removed it matches the
    // kNone row and gives NewLine. Left in, it would match no row. Other modifiers stay, so Meta+C
    // finds nothing.
    modifiers &= ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    for (const Binding& binding : kBindings)
        if (binding.key == key && binding.modifiers == modifiers)
            return binding.command;
    return {};
}

}  // namespace porlak::memo
