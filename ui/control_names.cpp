#include "control_names.h"

#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "radio_group.h"
#include "readmainF.h"
#include "text_memo.h"

#include <QLabel>
#include <QRadioButton>

namespace porlak {

namespace {

QString scroll_bars_text(TScrollStyle style)
{
    QString bars = shows_horizontal_bar(style) && shows_vertical_bar(style) ? QStringLiteral("Both scroll bars")
                   : shows_horizontal_bar(style)                            ? QStringLiteral("Horizontal scroll bar")
                   : shows_vertical_bar(style)                              ? QStringLiteral("Vertical scroll bar")
                                                                            : QStringLiteral("No scroll bars");
    return wraps_lines(style) ? bars + QStringLiteral(", lines wrap") : bars;
}

}  // namespace

void name_controls(Treadmain& window)
{
    // On Linux a combo box's accessible name is its current item, and what it is for comes
    // from the label it is the buddy of: one that is never shown.
    auto* drive_label = new QLabel(QStringLiteral("Drive"), window.DriveComboBox->parentWidget());
    drive_label->setBuddy(window.DriveComboBox);
    drive_label->hide();
    window.DriveComboBox->setAccessibleName(QStringLiteral("Drive"));
    window.DriveComboBox->setAccessibleDescription(QStringLiteral("The drive whose folders are listed"));
    window.DirectoryListBox->setAccessibleName(QStringLiteral("Folders"));
    window.DirectoryListBox->setAccessibleDescription(
        QStringLiteral("The way from the root down to the current folder, then its subfolders; Enter opens one"));
    window.FileListBox->setAccessibleName(QStringLiteral("Files"));
    window.FileListBox->setAccessibleDescription(
        QStringLiteral("The text files in the current folder; the selected one is in the memo"));
    window.Memo_main->setAccessibleName(QStringLiteral("Memo"));
    window.Memo_main->setAccessibleDescription(QStringLiteral("The selected file's text"));
    window.RadioGroup->setAccessibleName(QStringLiteral("Scroll bars"));
    window.RadioGroup->setAccessibleDescription(QStringLiteral("Chooses the memo's scroll bars"));
    for (int i = 0; i < window.RadioGroup->count(); ++i)
        window.RadioGroup->item(i)->setAccessibleDescription(scroll_bars_text(Treadmain::ScrollStyles[std::size_t(i)]));
}

}  // namespace porlak
