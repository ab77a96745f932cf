/*
 * Checks that unsaved text is kept in a folder as a base and a journal of edits, and comes back
 * exactly. Memo holds the expected text and feeds each edit to a RecoveryCopy. Destroying that
 * object stands for a porlak that has ended: its files stay, left_copies finds them and
 * read_kept_text rebuilds the text. While the object lives, the tests call flush before they look
 * at the folder, and left_copies passes its files over.
 */
#include "codec/cp932.h"
#include "memo_text.h"
#include "recovery/kept_text_journal.h"
#include "recovery/left_copies.h"
#include "recovery/recovery_copy.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

using testing::entry_count;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// Owns its text, so it can be read after the edit that made it has returned.
struct Units : TextSource {
    explicit Units(std::u16string text) : text(std::move(text)) {}
    std::size_t size() const override { return text.size(); }
    void read(const std::function<void(std::u16string_view)>& piece) const override
    {
        // In two pieces, as a tree of pieces hands them over.
        const std::size_t half = text.size() / 2;
        // With an odd length the first piece is the shorter: seven units go as three and four, and
        // a single unit as an empty piece and one.
        piece(std::u16string_view(text).substr(0, half));
        piece(std::u16string_view(text).substr(half));
    }
    std::u16string text;
};

// A memo's text and the copy the window keeps of it, fed as the window feeds it.
struct Memo {
    explicit Memo(const std::filesystem::path& folder) : copy(std::make_unique<RecoveryCopy>(folder)) {}
    void load(const std::filesystem::path& file)
    {
        text = load_memo_text(file).value();
        // The stamp tells later whether the file still is as it was loaded.
        copy->text_loaded(file, stamp_of(file));
    }
    void edit(std::size_t pos, std::size_t removed, std::u16string inserted)
    {
        text.replace(pos, removed, inserted);
        // The text is changed before the copy hears of it, so the last argument, which hands out
        // the whole text when called, already includes this edit.
        copy->changed(pos, removed, std::make_unique<Units>(inserted), [&] { return std::make_unique<Units>(text); });
    }
    std::u16string text;
    std::unique_ptr<RecoveryCopy> copy;
};

// Odd bytes (0x80, a lone lead byte), a duplicate code (0xED40) and both kinds of line break.
const std::string kBytes = "abc\x80\r\n\x88\x9f\xed\x40\nxyz\x81";

// The RecoveryCopy must be destroyed first, or its files are not listed. On failure the result is
// an empty KeptText, so that the caller's comparisons fail instead of reading from an empty list.
KeptText only_kept_text(const std::filesystem::path& folder)
{
    std::vector<LeftCopy> left = left_copies(folder);
    EXPECT_EQ(left.size(), 1u);
    if (left.empty())
        return {};
    Result<KeptText> kept = read_kept_text(left[0].journal, left[0].base);
    EXPECT_TRUE(kept.ok()) << (kept.ok() ? "" : kept.failure().reason);
    return kept.ok() ? kept.value() : KeptText{};
}

TEST(RecoveryCopy, GivesBackTheTextExactlyOnTopOfTheLoadedBytes)
{
    TempFolder home, folder;
    write_bytes(home / "a.txt", kBytes);
    Memo memo(folder.path());
    memo.load(home / "a.txt");
    memo.edit(0, 1, u"\u3042");
    // Byte 0x80 is loaded as a mark of three units, here 3 to 5. Removing from unit 4 splits the
    // mark, so edits must be kept as plain units and not as whole characters.
    memo.edit(4, 3, u"");
    memo.edit(memo.text.size(), 0, u"\U0001F600 end");
    memo.edit(2, 0, std::u16string(100000, u'x'));
    const std::u16string expected = memo.text;
    // There is no flush before this: destroying the copy has to write the pending edits by itself.
    memo.copy.reset();
    const KeptText kept = only_kept_text(folder.path());
    EXPECT_EQ(kept.header.base, BaseKind::FileBytes);
    EXPECT_EQ(kept.header.file, home / "a.txt");
    EXPECT_EQ(kept.text, expected);
    EXPECT_EQ(file_since(kept.header), FileSince::Same);
}

TEST(RecoveryCopy, AFileChangedOrGoneSinceTheLoadStillGivesTheTextBack)
{
    for (bool gone : {false, true}) {
        TempFolder home, folder;
        write_bytes(home / "a.txt", kBytes);
        Memo memo(folder.path());
        memo.load(home / "a.txt");
        // Another program rewrites the file before the first edit: its bytes are no base.
        write_bytes(home / "a.txt", "other bytes, longer than before");
        // The file went from 15 bytes to 31, so its size alone shows the change. Edits counted in
        // the loaded text would give another text on top of the new bytes, so the base has to be
        // the text itself.
        memo.edit(1, 1, u"B");
        // In the second round the file is removed after this, when the base has already been
        // written.
        memo.copy->flush();
        if (gone)
            std::filesystem::remove(home / "a.txt");
        const std::u16string expected = memo.text;
        memo.copy.reset();
        const KeptText kept = only_kept_text(folder.path());
        EXPECT_EQ(kept.header.base, BaseKind::Units) << gone;
        EXPECT_EQ(kept.text, expected) << gone;
        EXPECT_EQ(file_since(kept.header), gone ? FileSince::Gone : FileSince::Changed) << gone;
    }
}

TEST(RecoveryCopy, AJournalCutShortGivesBackEveryWholeEdit)
{
    TempFolder folder;
    Memo memo(folder.path());
    memo.edit(0, 0, u"first");
    memo.copy->flush();
    const std::u16string before_last = memo.text;
    memo.edit(5, 0, u" second");
    const std::u16string all = memo.text;
    memo.copy.reset();
    std::vector<LeftCopy> left = left_copies(folder.path());
    ASSERT_EQ(left.size(), 1u);
    const std::string journal = read_bytes(left[0].journal);
    // The last edit's record: three numbers, seven units and a checksum.
    const std::size_t last_record = 3 * 8 + 7 * 2 + 4;
    // The record takes 24 + 14 + 4 = 42 bytes, so the cuts leave from 0 to 42 of them. A record
    // short by even one byte is dropped whole, and the text is that of the first edit.
    for (std::size_t cut = journal.size() - last_record; cut <= journal.size(); ++cut) {
        write_bytes(left[0].journal, journal.substr(0, cut));
        Result<KeptText> kept = read_kept_text(left[0].journal, left[0].base);
        ASSERT_TRUE(kept.ok()) << cut;
        EXPECT_EQ(kept.value().text, cut == journal.size() ? all : before_last) << cut;
    }
    // A damaged header is no copy at all.
    std::string damaged = journal;
    damaged[20] ^= 1;
    write_bytes(left[0].journal, damaged);
    EXPECT_FALSE(read_kept_text(left[0].journal, left[0].base).ok());
}

TEST(RecoveryCopy, IsWrittenOnlyForAChangedTextAndGoesWhenItIsSavedOrDiscarded)
{
    TempFolder home, folder;
    write_bytes(home / "a.txt", kBytes);
    Memo memo(folder.path());
    memo.load(home / "a.txt");
    // Neither the load nor a discard with nothing to drop may create files.
    memo.copy->discard();
    memo.copy->flush();
    EXPECT_EQ(entry_count(folder.path()), 0u) << "only read";

    memo.edit(0, 0, u"x");
    memo.copy->flush();
    EXPECT_EQ(entry_count(folder.path()), 2u) << "a base and a journal";
    EXPECT_TRUE(left_copies(folder.path()).empty()) << "a running porlak's copy is not left behind";
    memo.copy->discard();
    memo.copy->flush();
    EXPECT_EQ(entry_count(folder.path()), 0u) << "discarded";

    // After a discard the memo still holds the edit: the next copy begins from the text.
    memo.edit(0, 0, u"y");
    memo.copy->flush();
    EXPECT_EQ(entry_count(folder.path()), 2u);
    // The file still holds the loaded bytes, not the memo's text. The edit after this must still
    // come back on top of the memo's text.
    memo.copy->text_saved(home / "a.txt", stamp_of(home / "a.txt"));
    memo.copy->flush();
    EXPECT_EQ(entry_count(folder.path()), 0u) << "saved";

    memo.edit(0, 0, u"z");
    const std::u16string expected = memo.text;
    memo.copy.reset();
    EXPECT_EQ(only_kept_text(folder.path()).text, expected);
}

TEST(RecoveryCopy, TakingOverALeftCopyReplacesIt)
{
    TempFolder folder;
    Memo first(folder.path());
    first.edit(0, 0, u"kept text");
    first.copy.reset();
    std::vector<LeftCopy> left = left_copies(folder.path());
    ASSERT_EQ(left.size(), 1u);
    // Read now, because the left copy is moved into take_over below.
    const std::u16string text = read_kept_text(left[0].journal, left[0].base).value().text;

    Memo second(folder.path());
    second.text = text;
    // The empty path and the missing stamp say that the text belongs to no file. The source gives
    // the whole text, which the later edits count from.
    second.copy->take_over({}, std::nullopt, std::make_unique<Units>(text), std::move(left[0]));
    second.edit(text.size(), 0, u"!");
    second.copy->flush();
    EXPECT_EQ(entry_count(folder.path()), 2u) << "the left copy is gone";
    second.copy.reset();
    EXPECT_EQ(only_kept_text(folder.path()).text, u"kept text!");
}

TEST(RecoveryCopy, FolderAndFilesAreTheUsersAlone)
{
    TempFolder cache;
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied, since setenv may invalidate what getenv points to.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    const std::filesystem::path folder = unsaved_folder();
    // Put back before the first assertion: a failing ASSERT_EQ returns at once and would leave
    // later tests with a cache folder that is gone.
    old ? ::setenv("XDG_CACHE_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(folder, cache / "porlak" / "unsaved");
    Memo memo(folder);
    memo.edit(0, 0, u"x");
    memo.copy.reset();
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask also keeps the setuid, setgid and sticky bits, so none of them may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << entry.path();
    }
}

}  // namespace
}  // namespace porlak
