#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace porlak {

// A group of radio items in one column without a title. ItemIndex is the selected
// item, -1 while none is. clicked() comes whenever the selection moves to another
// item, by the user or by setItemIndex alike; picking the selected item raises
// nothing. The group is one stop for Tab and Shift+Tab, at its selected item.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QStringList& items, QWidget* parent);

    int ItemIndex() const { return item_index_; }
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    int count() const;

signals:
    void clicked();

private:
    void updateTabStop();

    QButtonGroup* buttons_;
    int item_index_ = -1;
};

}  // namespace porlak
