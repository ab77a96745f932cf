#pragma once

#include <QAccessibleWidget>

namespace porlak {

class DriveComboBox;

// What screen readers see of the drive box: a combo box named by its label, whose text
// is the drive it shows, the whole of it selected as a closed combo box shows it. Readers
// that find no selected entry in the popup (Qt 6.4 gives it no selection interface) read
// the drive from this text; a change of drive is told as a change of the text, which
// they speak.
class DriveComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DriveComboBoxAccessible(QWidget* widget);

    static QAccessibleInterface* create(const QString& class_name, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text which) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override;

private:
    DriveComboBox* box() const;
};

}  // namespace porlak
