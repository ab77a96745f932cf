#pragma once

#include "current_document.h"
#include "files/file_origin.h"
#include "recovery/recovery_copy.h"
#include "scroll_style.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QPushButton;
class QSessionManager;

namespace porlak {

class BevelPanel;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FindWindow;
class MountWatcher;
class RadioGroup;
class TextMemo;

// porlak's one window: the file browser on the left, the memo in the middle and the
// scroll-bar selector on the right. It owns the current document and gives it the
// memo, the file list and the save question.
class Treadmain : public QWidget, private DocumentPlatform {
    Q_OBJECT

public:
    // The memo's scroll bars for each selector item.
    static constexpr std::array<TScrollStyle, 4> ScrollStyles = {ssBoth, ssHorizontal, ssNone, ssVertical};
    // The smallest outer size the window may take.
    static constexpr int kMinWidth = 350;
    static constexpr int kMinHeight = 242;
    // The client size of the form.
    static constexpr int kClientWidth = 737;
    static constexpr int kClientHeight = 460;

    Treadmain();

    // The browser's first read of the process's current folder. Its failure means the
    // program can't start.
    Status startBrowsing();
    // Gives the window its first size and place: the form's client size where it fits in
    // the screen's available area, smaller where it doesn't but never below the smallest
    // window, centred in that area. Done again once the window manager tells the frame.
    void placeOnScreen();
    // Places the window, as large as it is, at the centre of its screen's available area.
    void centreOnScreen();

    const CurrentDocument& document() const { return document_; }

    // Before anything else at start: each text a run of porlak left unsaved (it was killed,
    // or its display went), offered back one after the other. OK puts the text in the memo
    // as its file's, touched; Cancel removes the copy.
    void offerKeptTexts();
    // SIGTERM, SIGHUP or SIGINT: the copy of an unsaved text is brought up to date and kept,
    // and porlak ends.
    void endAtSignal();

    // The form's open-file dialog. Nothing in the program opens it, so only its
    // settings are kept and no dialog window is made.
    struct OpenDialogSettings {
        QString filter;
    };

    // Never shown and never used, like the dialog they belong with.
    QPushButton* Button_setup;
    const OpenDialogSettings OpenDialog{QStringLiteral("text file|*.txt")};
    QPushButton* Button_open;

    porlak::BevelPanel* Panel1;
    porlak::DriveComboBox* DriveComboBox;
    porlak::DirectoryListBox* DirectoryListBox;
    porlak::FileListBox* FileListBox;
    porlak::BevelPanel* Panel2;
    porlak::TextMemo* Memo_main;
    porlak::RadioGroup* RadioGroup;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QSize frameExtent() const;
    void keepSmallestOuterSize();

    void FormShow();
    void FormResize();
    bool FormClose();
    void FileListBoxChange();
    void Memo_mainClick();
    void Memo_mainKeyDown();
    void Memo_mainChange();
    void Memo_mainEditRefused();
    void RadioGroupClick();
    // The window's keys, whichever control has the focus: Ctrl+S saves the memo's text
    // to its file at once; Ctrl+G asks for a line and moves the memo's caret there.
    void saveNow();
    void goToLine();
    // Find and Replace, made when first asked for.
    FindWindow* findWindow();

    std::filesystem::path selected_path() override;
    Status load(const std::filesystem::path& path) override;
    Status save(const std::filesystem::path& path) override;
    bool ask(std::string_view text, std::string_view caption) override;
    void report_save_failure(const Failure& failure) override;
    void reselect(const std::filesystem::path& path) override;

    // The recovery copy goes once the text counts as untouched (saved, or Cancel at the question).
    void forgetCopyIfUntouched();
    void commitData(QSessionManager& manager);
    void offerKeptText(LeftCopy& left);

    CurrentDocument document_;
    // A copy of the memo's text on disk while it holds changes not saved.
    RecoveryCopy recovery_;
    // A signal is ending porlak: the answers of questions still open count for nothing.
    bool ending_ = false;
    // The file system the memo's text was loaded from; none for the start text.
    std::optional<FileOrigin> loaded_from_;
    // Keeps the drive box's drives up to date with the mounts.
    MountWatcher* mounts_;
    FindWindow* find_ = nullptr;
    // Placed before the window manager had framed the window: place again, on the
    // outer size, once the frame is known.
    bool placed_without_frame_ = false;
};

}  // namespace porlak
