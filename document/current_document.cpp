#include "current_document.h"

namespace porlak {

bool CurrentDocument::ask_to_save()
{
    if (platform_.ask("save file?", "save"))
        return save_now();
    modified_ = false;
    return true;
}

bool CurrentDocument::save_now()
{
    if (Status saved = platform_.save(current_file_); !saved.ok()) {
        platform_.report_save_failure(saved.failure());
        return false;
    }
    modified_ = false;
    return true;
}

void CurrentDocument::file_switch()
{
    // A failed save keeps the user's edit in the memo: loading now would lose it. The
    // list then shows again which file the memo's text belongs to.
    if (modified_ && !ask_to_save()) {
        platform_.reselect(current_file_);
        return;
    }
    std::filesystem::path selected = platform_.selected_path();
    if (selected.empty())
        return;
    // Load failures are silent: the memo and current_file stay as they were, and so
    // does the list's selection.
    if (!platform_.load(selected).ok()) {
        platform_.reselect(current_file_);
        return;
    }
    current_file_ = std::move(selected);
}

bool CurrentDocument::close()
{
    return !modified_ || ask_to_save();
}

bool CurrentDocument::take_back(const std::filesystem::path& file, const std::function<void()>& put_back)
{
    if (modified_ && !ask_to_save())
        return false;
    put_back();
    current_file_ = file;
    modified_ = true;
    platform_.reselect(current_file_);
    return true;
}

}  // namespace porlak
