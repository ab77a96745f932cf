#pragma once

#include "failure.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace porlak {

// What the current document needs of the window.
class DocumentPlatform {
public:
    virtual ~DocumentPlatform() = default;

    // The full path of the file list's selected entry; empty when none is selected.
    virtual std::filesystem::path selected_path() = 0;
    // Replaces the memo's whole text with the file's; on failure the memo keeps its text.
    virtual Status load(const std::filesystem::path& path) = 0;
    // Replaces the file with the memo's whole text.
    virtual Status save(const std::filesystem::path& path) = 0;
    // The modal OK/Cancel question; true only when OK was chosen.
    virtual bool ask(std::string_view text, std::string_view caption) = 0;
    // Tells the user that a save failed.
    virtual void report_save_failure(const Failure& failure) = 0;
    // Puts the file list's selection back on the entry of path, or on none when path is
    // empty or not listed, without raising the list's change event.
    virtual void reselect(const std::filesystem::path& path) = 0;
};

// Which file the memo's text belongs to and whether the user has touched it, and
// what happens to the text when another file is picked or the window closes.
class CurrentDocument {
public:
    explicit CurrentDocument(DocumentPlatform& platform) : platform_(platform) {}

    const std::filesystem::path& current_file() const { return current_file_; }
    bool modified() const { return modified_; }

    // A left click, a key press or any edit of the memo by the user.
    void touch() { modified_ = true; }
    // The window has been shown.
    void shown() { modified_ = false; }
    // The file list's change event: the save question when touched, then the load of
    // the selected file. A failed save keeps the memo's text and loads nothing; after it,
    // and after a failed load, the list's selection goes back to current_file, so
    // picking the entry again tries again.
    void file_switch();
    // The window is closing. False when a save failed and the window must stay open.
    bool close();
    // The user's save key: the memo's text over current_file at once, with no question,
    // touched or not (a Cancel at the question leaves edits that count as untouched). A
    // failed save is reported, as at the question, and leaves the text touched; before any
    // file was loaded the save refuses the empty path. False when the save failed.
    bool save_now();
    // A text kept from a run that ended without saving it is given back as file's (empty
    // for the start text): the memo's text is settled first, as at a switch; then put_back
    // puts the kept text in the memo, which counts as touched. False, and nothing given
    // back, when the save at the question failed.
    bool take_back(const std::filesystem::path& file, const std::function<void()>& put_back);

private:
    // The save question: asks, and on OK saves as save_now does; then the text counts as
    // untouched. False, with the text still touched, when the save failed.
    bool ask_to_save();

    DocumentPlatform& platform_;
    std::filesystem::path current_file_;
    bool modified_ = false;
};

}  // namespace porlak
