/*
 * Drives CurrentDocument through a fake platform that logs each call as text, so a case can state
 * the exact calls, their order and the state they leave. Most tests first load a.txt through
 * file_switch, clear the log, and only then set the answers and failures for the step under test.
 * The cases share one rule: touched text leads to a question before it is replaced or closed, OK
 * saves it to the current file, and a failed save stops the action and keeps the text marked as
 * modified.
 */
#include "current_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace porlak {
namespace {

// Records every call; answers and failures are set per case.
struct FakePlatform : DocumentPlatform {
    // Empty until a test sets it, which stands for nothing selected in the list.
    std::filesystem::path selected;
    // False plays Cancel, so a test that leaves it alone discards touched text when asked.
    bool answer_ok = false;
    bool save_fails = false;
    bool load_fails = false;
    std::vector<std::string> calls;

    // Logged like the rest, since the cases also check when the selection is read: after the
    // question and the save.
    std::filesystem::path selected_path() override
    {
        calls.push_back("selected");
        return selected;
    }
    Status load(const std::filesystem::path& path) override
    {
        // native() gives the bare path; streaming a path would put quotes around it.
        calls.push_back("load " + path.native());
        return load_fails ? Status(Failure{path, "unreadable"}) : Status();
    }
    Status save(const std::filesystem::path& path) override
    {
        calls.push_back("save " + path.native());
        // The failure carries the path it was given, so the report line shows which file the save
        // was meant for.
        return save_fails ? Status(Failure{path, "read-only"}) : Status();
    }
    bool ask(std::string_view text, std::string_view caption) override
    {
        calls.push_back("ask " + std::string(text) + " / " + std::string(caption));
        return answer_ok;
    }
    void report_save_failure(const Failure& failure) override
    {
        calls.push_back("report " + failure.path.native() + ": " + failure.reason);
    }
    void reselect(const std::filesystem::path& path) override { calls.push_back("reselect " + path.native()); }
};

using Calls = std::vector<std::string>;
// Matches what ask() logs: the text, a slash, then the caption.
const std::string kAsk = "ask save file? / save";

// The flags up to load_fails set up the case; calls, modified and current_file are what must be
// seen after the switch.
struct SwitchCase {
    const char* name;
    bool touched, ok, save_fails, load_fails;
    Calls calls;
    bool modified;
    const char* current_file;
};

// Start: a.txt loaded, b.txt picked in the list.
TEST(CurrentDocument, FileSwitch)
{
    // A load that fails leaves a.txt current and puts the list back on it. A failed save ends the
    // switch earlier, so neither "selected" nor a load follows.
    const SwitchCase cases[] = {
        // clang-format off
        {"untouched loads without asking", false, false, false, false, {"selected", "load b.txt"}, false, "b.txt"},
        {"untouched, load fails", false, false, false, true, {"selected", "load b.txt", "reselect a.txt"}, false,
         "a.txt"},
        {"touched, OK saves to the old file then loads", true, true, false, false,
         {kAsk, "save a.txt", "selected", "load b.txt"}, false, "b.txt"},
        {"touched, Cancel loads without saving", true, false, false, false, {kAsk, "selected", "load b.txt"}, false,
         "b.txt"},
        {"touched, Cancel, load fails", true, false, false, true, {kAsk, "selected", "load b.txt", "reselect a.txt"},
         false, "a.txt"},
        {"touched, OK, save fails: reported and nothing loaded", true, true, true, false,
         {kAsk, "save a.txt", "report a.txt: read-only", "reselect a.txt"}, true, "a.txt"},
        {"touched, OK, load fails", true, true, false, true,
         {kAsk, "save a.txt", "selected", "load b.txt", "reselect a.txt"}, false,
         "a.txt"},
        // clang-format on
    };
    for (const SwitchCase& c : cases) {
        FakePlatform platform;
        CurrentDocument document(platform);
        platform.selected = "a.txt";
        // Nothing is touched yet, so this loads a.txt without a question and makes it the current
        // file.
        document.file_switch();
        ASSERT_EQ(document.current_file(), "a.txt");
        platform.calls.clear();
        // The list already shows b.txt when the question comes, so a save to a.txt proves that the
        // target is the current file and not the selection.
        platform.selected = "b.txt";
        platform.answer_ok = c.ok;
        platform.save_fails = c.save_fails;
        // Set only now, because the failure would otherwise hit the load of a.txt above.
        platform.load_fails = c.load_fails;
        if (c.touched)
            document.touch();
        document.file_switch();
        EXPECT_EQ(platform.calls, c.calls) << c.name;
        // After Cancel the mark is gone even when the load fails and a.txt stays current.
        EXPECT_EQ(document.modified(), c.modified) << c.name;
        EXPECT_EQ(document.current_file(), c.current_file) << c.name;
    }
}

// The question still comes first, and answer_ok is false, so it counts as Cancel and clears the
// mark. The empty selection then ends the switch without a load.
TEST(CurrentDocument, FolderReadWithNothingSelectedChangesNothing)
{
    FakePlatform platform;
    CurrentDocument document(platform);
    platform.selected = "a.txt";
    document.file_switch();
    platform.selected.clear();
    document.touch();
    platform.calls.clear();
    document.file_switch();
    EXPECT_EQ(platform.calls, (Calls{kAsk, "selected"}));
    EXPECT_FALSE(document.modified());
    EXPECT_EQ(document.current_file(), "a.txt");
}

TEST(CurrentDocument, SavingBeforeAnyFileWasLoadedFailsAndKeepsTheText)
{
    FakePlatform platform;
    CurrentDocument document(platform);
    platform.selected = "b.txt";
    platform.answer_ok = true;
    platform.save_fails = true;
    document.touch();
    document.file_switch();
    // With no file loaded the save gets the empty path, not the selected b.txt, so the log lines
    // end right after "save " and "reselect ".
    EXPECT_EQ(platform.calls, (Calls{kAsk, "save ", "report : read-only", "reselect "}));
    EXPECT_TRUE(document.modified());
    EXPECT_EQ(document.current_file(), "");
}

// closes is the value close() must return: false only where the save fails and the text would be
// lost.
struct CloseCase {
    const char* name;
    bool touched, ok, save_fails;
    Calls calls;
    bool closes, modified;
};

// Closing never reads the selection or moves it, so no case expects "selected" or "reselect".
TEST(CurrentDocument, Close)
{
    const CloseCase cases[] = {
        // clang-format off
        {"untouched closes without asking", false, false, false, {}, true, false},
        {"touched, OK saves and closes", true, true, false, {kAsk, "save a.txt"}, true, false},
        {"touched, Cancel closes", true, false, false, {kAsk}, true, false},
        {"touched, OK, save fails: stays open", true, true, true, {kAsk, "save a.txt", "report a.txt: read-only"},
         false, true},
        // clang-format on
    };
    for (const CloseCase& c : cases) {
        FakePlatform platform;
        CurrentDocument document(platform);
        platform.selected = "a.txt";
        document.file_switch();
        platform.calls.clear();
        platform.answer_ok = c.ok;
        platform.save_fails = c.save_fails;
        if (c.touched)
            document.touch();
        EXPECT_EQ(document.close(), c.closes) << c.name;
        EXPECT_EQ(platform.calls, c.calls) << c.name;
        EXPECT_EQ(document.modified(), c.modified) << c.name;
    }
}

// The failed save keeps the text modified, so the second close asks again; Cancel then lets it go
// through although nothing was saved.
TEST(CurrentDocument, AfterAFailedSaveAtCloseCancelDiscards)
{
    FakePlatform platform;
    CurrentDocument document(platform);
    platform.answer_ok = true;
    platform.save_fails = true;
    document.touch();
    EXPECT_FALSE(document.close());
    platform.answer_ok = false;
    EXPECT_TRUE(document.close());
    EXPECT_FALSE(document.modified());
}

// saved is what save_now() must return. Without loaded, the current file is the empty path.
struct SaveNowCase {
    const char* name;
    bool loaded, touched, save_fails;
    Calls calls;
    bool saved, modified;
};

// Start: a.txt loaded, or nothing loaded yet (the start text), whose save the memo's
// save refuses as it refuses any save to the empty path.
TEST(CurrentDocument, SaveNow)
{
    // No case expects a question, and unlike a switch, a failed save here is reported without a
    // reselect.
    const SaveNowCase cases[] = {
        // clang-format off
        {"touched: saved, untouched after", true, true, false, {"save a.txt"}, true, false},
        {"untouched: saved all the same", true, false, false, {"save a.txt"}, true, false},
        {"save fails: reported, still touched", true, true, true, {"save a.txt", "report a.txt: read-only"}, false,
         true},
        {"no file: the empty path's refusal reported, still touched", false, true, true,
         {"save ", "report : read-only"}, false, true},
        // clang-format on
    };
    for (const SaveNowCase& c : cases) {
        FakePlatform platform;
        CurrentDocument document(platform);
        if (c.loaded) {
            platform.selected = "a.txt";
            document.file_switch();
        }
        platform.calls.clear();
        // Set after the load of a.txt and the clearing of the log, so the expected calls hold
        // save_now's work alone.
        platform.save_fails = c.save_fails;
        if (c.touched)
            document.touch();
        EXPECT_EQ(document.save_now(), c.saved) << c.name;
        EXPECT_EQ(platform.calls, c.calls) << c.name;
        EXPECT_EQ(document.modified(), c.modified) << c.name;
        // Saving doesn't change which file is current, whether it succeeds or fails.
        EXPECT_EQ(document.current_file(), c.loaded ? "a.txt" : "") << c.name;
    }
}

// What the save key leaves is what the question's OK leaves: the next switch or close
// asks nothing after a save, and asks again after a failed one.
TEST(CurrentDocument, AfterSaveNowTheQuestionComesOnlyWhenTheSaveFailed)
{
    for (const bool save_fails : {false, true}) {
        FakePlatform platform;
        CurrentDocument document(platform);
        platform.selected = "a.txt";
        document.file_switch();
        platform.save_fails = save_fails;
        document.touch();
        // The result is left unused, as the point is what the next switch does with the mark.
        document.save_now();
        platform.calls.clear();
        platform.selected = "b.txt";
        document.file_switch();
        const Calls asked{kAsk, "selected", "load b.txt"};
        const Calls not_asked{"selected", "load b.txt"};
        // save_fails is still set during this switch, but the answer is Cancel, so no second save
        // is tried and b.txt loads in both rounds.
        EXPECT_EQ(platform.calls, save_fails ? asked : not_asked) << "save fails: " << save_fails;
    }
}

// Nothing is loaded or saved here: shown() alone removes the mark, and the empty log proves that
// close() asked nothing.
TEST(CurrentDocument, ShownClearsTheMark)
{
    FakePlatform platform;
    CurrentDocument document(platform);
    document.touch();
    document.shown();
    EXPECT_FALSE(document.modified());
    EXPECT_TRUE(document.close());
    EXPECT_TRUE(platform.calls.empty());
}

// given_back is the expected return value of take_back(), and current_file is b.txt only where
// that is true.
struct TakeBackCase {
    const char* name;
    bool touched, ok, save_fails;
    Calls calls;
    bool given_back;
    const char* current_file;
};

// Start: a.txt loaded; the kept text is b.txt's.
TEST(CurrentDocument, TakeBack)
{
    // "put back" comes after a successful save, so the touched text is on disk before the kept
    // text replaces it. The path comes from the argument, so the selection isn't read.
    const TakeBackCase cases[] = {
        // clang-format off
        {"untouched: given back at once", false, false, false, {"put back", "reselect b.txt"}, true, "b.txt"},
        {"touched, OK saves the text first", true, true, false,
         {kAsk, "save a.txt", "put back", "reselect b.txt"}, true, "b.txt"},
        {"touched, Cancel drops the text", true, false, false, {kAsk, "put back", "reselect b.txt"}, true, "b.txt"},
        {"touched, failed save gives nothing back", true, true, true,
         {kAsk, "save a.txt", "report a.txt: read-only"}, false, "a.txt"},
        // clang-format on
    };
    for (const TakeBackCase& c : cases) {
        FakePlatform platform;
        CurrentDocument document(platform);
        platform.selected = "a.txt";
        document.file_switch();
        platform.calls.clear();
        platform.answer_ok = c.ok;
        platform.save_fails = c.save_fails;
        if (c.touched)
            document.touch();
        // The callback only logs, which shows whether it ran and where it falls among the
        // platform's calls.
        const bool given_back = document.take_back("b.txt", [&] { platform.calls.push_back("put back"); });
        EXPECT_EQ(given_back, c.given_back) << c.name;
        EXPECT_EQ(platform.calls, c.calls) << c.name;
        // True in every case for two reasons: a text given back is still unsaved, and after a
        // failed save the touched text keeps its own mark.
        EXPECT_TRUE(document.modified()) << c.name;
        EXPECT_EQ(document.current_file(), c.current_file) << c.name;
    }
}

}  // namespace
}  // namespace porlak
