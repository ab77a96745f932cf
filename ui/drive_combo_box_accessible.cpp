/*
 * Answers a screen reader's questions about the drive box from the live widget at each call,
 * keeping no copy of its text. Qt obtains the object through create, then asks interface_cast for
 * the text side. Name, value, selection and character ranges all rest on the box's current text,
 * so they agree with each other as long as the box doesn't change between two calls.
 */
#include "drive_combo_box_accessible.h"

#include "drive_combo_box.h"

#include <QAbstractItemView>

#include <algorithm>

namespace porlak {

DriveComboBoxAccessible::DriveComboBoxAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

QAccessibleInterface* DriveComboBoxAccessible::create(const QString& class_name, QObject* object)
{
    // The name test is also what makes the downcast in box() hold for objects made here; a null
    // result leaves the object to Qt's other factories.
    if (class_name == QLatin1String("porlak::DriveComboBox") && object && object->isWidgetType())
        return new DriveComboBoxAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

DriveComboBox* DriveComboBoxAccessible::box() const
{
    return static_cast<DriveComboBox*>(widget());
}

void* DriveComboBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must select the text base before the pointer becomes void*, because that second
    // base lies at a different address within the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString DriveComboBoxAccessible::text(QAccessible::Text which) const
{
    // As Qt's combo boxes on Linux: the name is the current item, and what the box is
    // for comes from its label.
    if (which == QAccessible::Name || which == QAccessible::Value)
        return box()->currentText();
    return QAccessibleWidget::text(which);
}

QAccessible::State DriveComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    state.hasPopup = true;
    return state;
}

QStringList DriveComboBoxAccessible::actionNames() const
{
    return QAccessibleWidget::actionNames() << showMenuAction();
}

void DriveComboBoxAccessible::doAction(const QString& action)
{
    if (action == showMenuAction())
        box()->showPopup();
    else
        QAccessibleWidget::doAction(action);
}

void DriveComboBoxAccessible::selection(int index, int* start, int* end) const
{
    *start = 0;
    *end = index == 0 ? characterCount() : 0;
}

int DriveComboBoxAccessible::selectionCount() const
{
    return characterCount() > 0 ? 1 : 0;
}

int DriveComboBoxAccessible::cursorPosition() const
{
    return 0;
}

QString DriveComboBoxAccessible::text(int start, int end) const
{
    const QString shown = box()->currentText();
    // The end is settled first so that the clamp's bounds are in order. With "Home", 2 to -1 gives
    // "me", and 9 to 2 gives an empty string.
    if (end < 0 || end > shown.size())
        end = int(shown.size());
    start = std::clamp(start, 0, end);
    return shown.mid(start, end - start);
}

int DriveComboBoxAccessible::characterCount() const
{
    return int(box()->currentText().size());
}

QRect DriveComboBoxAccessible::characterRect(int) const
{
    return rect();
}

int DriveComboBoxAccessible::offsetAtPoint(const QPoint&) const
{
    return -1;
}

QString DriveComboBoxAccessible::attributes(int, int* start, int* end) const
{
    *start = 0;
    *end = characterCount();
    return QString();
}

}  // namespace porlak
