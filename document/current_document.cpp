#include "current_document.h"

namespace porlak {

bool CurrentDocument::ask_to_save()
{
    if (platform_.ask("save file?", "save")) {
        if (Status saved = platform_.save(current_file_); !saved.ok()) {
            platform_.report_save_failure(saved.failure());
            return false;
        }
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

}  // namespace porlak
