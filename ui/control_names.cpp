/*
 * Gives the main window's controls translated accessible names and descriptions, without changing
 * what they display. The texts are looked up once, during the call, so a translator has to be
 * installed before it. The radio buttons' descriptions are derived from the scroll style each one
 * stands for.
 */
#include "control_names.h"

#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "radio_group.h"
#include "readmainF.h"
#include "text_memo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>

namespace porlak {

namespace {

QString scroll_bars_text(TScrollStyle style)
{
    // Both bars are tested first; otherwise a style with the two of them would be described by its
    // horizontal bar alone.
    QString bars = shows_horizontal_bar(style) && shows_vertical_bar(style)
                       ? QCoreApplication::translate("ControlNames", "Both scroll bars")
                   : shows_horizontal_bar(style) ? QCoreApplication::translate("ControlNames", "Horizontal scroll bar")
                   : shows_vertical_bar(style)   ? QCoreApplication::translate("ControlNames", "Vertical scroll bar")
                                                 : QCoreApplication::translate("ControlNames", "No scroll bars");
    // Wrapping is added to whichever phrase was chosen, as in "Vertical scroll bar, lines wrap";
    // the placeholder lets a translation put the bars elsewhere in the sentence.
    return wraps_lines(style) ? QCoreApplication::translate("ControlNames", "%1, lines wrap").arg(bars) : bars;
}

}  // namespace

// The controls must exist already, with the drive box in its parent. Each call creates another
// label, owned by that parent.
void name_controls(Treadmain& window)
{
    // On Linux a combo box's accessible name is its current item, and what it is for comes
    // from the label it is the buddy of: one that is never shown.
    auto* drive_label =
        new QLabel(QCoreApplication::translate("ControlNames", "Drive"), window.DriveComboBox->parentWidget());
    drive_label->setBuddy(window.DriveComboBox);
    // Hidden explicitly, so that showing the parent later doesn't bring the label up with its
    // other children.
    drive_label->hide();
    window.DriveComboBox->setAccessibleName(QCoreApplication::translate("ControlNames", "Drive"));
    window.DriveComboBox->setAccessibleDescription(
        QCoreApplication::translate("ControlNames", "The drive whose folders are listed"));
    window.DirectoryListBox->setAccessibleName(QCoreApplication::translate("ControlNames", "Folders"));
    window.DirectoryListBox->setAccessibleDescription(QCoreApplication::translate(
        "ControlNames", "The way from the root down to the current folder, then its subfolders; Enter opens one"));
    window.FileListBox->setAccessibleName(QCoreApplication::translate("ControlNames", "Files"));
    window.FileListBox->setAccessibleDescription(QCoreApplication::translate(
        "ControlNames", "The text files in the current folder; the selected one is in the memo"));
    window.Memo_main->setAccessibleName(QCoreApplication::translate("ControlNames", "Memo"));
    window.Memo_main->setAccessibleDescription(QCoreApplication::translate("ControlNames", "The selected file's text"));
    window.RadioGroup->setAccessibleName(QCoreApplication::translate("ControlNames", "Scroll bars"));
    window.RadioGroup->setAccessibleDescription(
        QCoreApplication::translate("ControlNames", "Chooses the memo's scroll bars"));
    // Button and style are matched by position alone: the buttons' order must follow ScrollStyles,
    // which needs an entry for every button.
    for (int i = 0; i < window.RadioGroup->count(); ++i)
        window.RadioGroup->item(i)->setAccessibleDescription(scroll_bars_text(Treadmain::ScrollStyles[std::size_t(i)]));
}

}  // namespace porlak
