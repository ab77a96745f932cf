#include "radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace porlak {

RadioGroup::RadioGroup(const QStringList& items, QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 2, 4);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        column->addWidget(button);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::setItemIndex);
    updateTabStop();
}

void RadioGroup::setItemIndex(int index)
{
    if (index == item_index_ || index < 0 || index >= count())
        return;
    item_index_ = index;
    buttons_->button(index)->setChecked(true);
    updateTabStop();
    emit clicked();
}

QRadioButton* RadioGroup::item(int index) const
{
    return static_cast<QRadioButton*>(buttons_->button(index));
}

void RadioGroup::updateTabStop()
{
    // Tab and Shift+Tab enter the group at its checked item, or the first while none is;
    // the arrow keys move within it. Clicks still focus any item.
    const int stop = std::max(item_index_, 0);
    for (int i = 0; i < count(); ++i)
        item(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

int RadioGroup::count() const
{
    return int(buttons_->buttons().size());
}

}  // namespace porlak
