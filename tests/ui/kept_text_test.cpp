#include "window_fixture.h"

#include "message_box_answerer.h"
#include "recovery/kept_text_journal.h"
#include "recovery/left_copies.h"
#include "text_memo.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QTest>

#ifdef PORLAK_QT_GUI_PRIVATE
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qsessionmanager_p.h>
#include <qpa/qplatformsessionmanager.h>
#endif

namespace porlak::testing {
namespace {

namespace fs = std::filesystem;

class KeptTextTest : public WindowFixture {
protected:
    void SetUp() override { write_bytes(temp_ / "memo.txt", "alpha\r\n"); }

    // A run that typed into memo.txt and ended without a save: its window goes, its copy stays.
    void leaveTypedText()
    {
        start();
        clickFile("memo.txt");
        typeIntoMemo("X");
        window_.reset();
    }

    // The copy the running window keeps, read as the next start would.
    static std::optional<KeptText> runningCopy()
    {
        const fs::path folder = unsaved_folder();
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::path journal = entry.path();
            if (journal.extension() != ".journal")
                continue;
            Result<KeptText> kept = read_kept_text(journal, fs::path(journal).replace_extension(".base"));
            if (kept.ok())
                return std::move(kept.value());
        }
        return std::nullopt;
    }

    static bool noCopies()
    {
        return QTest::qWaitFor([] { return fs::is_empty(unsaved_folder()); }, 5000);
    }
};

TEST_F(KeptTextTest, QuestionNamesTheFileAndSaysWhatBecameOfIt)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> since_kill;
        QString says;
    };
    const Case cases[] = {
        {"same", [](const fs::path&) {}, QString()},
        {"changed", [](const fs::path& file) { write_bytes(file, "changed on disk"); },
         QStringLiteral("The file has changed since its text was loaded.")},
        {"gone", [](const fs::path& file) { fs::remove(file); },
         QStringLiteral("The file is gone since its text was loaded.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(temp_ / "memo.txt", "alpha\r\n");
        leaveTypedText();
        c.since_kill(temp_ / "memo.txt");
        start();
        {
            MessageBoxAnswerer answerer({Answer::Ok});
            window_->offerKeptTexts();
            ASSERT_EQ(answerer.boxes().size(), 1u);
            const SeenBox& box = answerer.boxes()[0];
            EXPECT_EQ(box.title, "unsaved text");
            EXPECT_TRUE(box.text.contains(QStringLiteral("memo.txt was not saved"))) << box.text.toStdString();
            for (const QString& other : {QStringLiteral("has changed"), QStringLiteral("is gone")})
                EXPECT_EQ(box.text.contains(other), !c.says.isEmpty() && c.says.contains(other))
                    << box.text.toStdString();
        }
        // The kept text comes back whatever became of the file, as the file's, touched.
        EXPECT_EQ(memoText(), u"Xalpha\n");
        EXPECT_EQ(window_->document().current_file(), temp_ / "memo.txt");
        EXPECT_TRUE(window_->document().modified());
        window_.reset();
        // Taken back and not saved: the window's own copy is left in its place.
        EXPECT_EQ(left_copies(unsaved_folder()).size(), 1u);
        start();
        MessageBoxAnswerer discard({Answer::Cancel});
        window_->offerKeptTexts();
        EXPECT_EQ(discard.boxes().size(), 1u);
        EXPECT_TRUE(noCopies());
    }
}

TEST_F(KeptTextTest, TouchingWithoutAChangeOrReadingMakesNoCopy)
{
    start();
    clickFile("memo.txt");
    clickMemo();
    QTest::keyClick(window_->Memo_main, Qt::Key_Down);
    QTest::keyClick(window_->Memo_main, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(window_->document().modified());
    window_.reset();
    EXPECT_TRUE(fs::is_empty(unsaved_folder()));
}

#ifdef PORLAK_QT_GUI_PRIVATE
// A session manager that lets the logout ask, as a desktop's does; the offscreen platform's never does.
class InteractiveSession : public QPlatformSessionManager {
public:
    InteractiveSession() : QPlatformSessionManager(QString(), QString()) {}
    bool allowsInteraction() override { return true; }
    void cancel() override { cancelled = true; }
    bool cancelled = false;
};

// Runs Qt's own commit of the session's data, with the session manager given (the platform's when none).
// Qt exports no type information for its private classes, which the sanitizer's check of the cast needs.
__attribute__((no_sanitize("vptr"))) void commitSessionData(QPlatformSessionManager* platform)
{
    QSessionManager* manager = QGuiApplicationPrivate::instance()->session_manager;
    auto* d = static_cast<QSessionManagerPrivate*>(QObjectPrivate::get(manager));
    QPlatformSessionManager* own = d->platformSessionManager;
    if (platform)
        d->platformSessionManager = platform;
    QGuiApplicationPrivate::instance()->commitData();
    d->platformSessionManager = own;
}

TEST_F(KeptTextTest, LogoutThatMayNotAskKeepsTheCopyUpToDate)
{
    start();
    clickFile("memo.txt");
    typeIntoMemo("X");
    MessageBoxAnswerer answerer;
    ASSERT_FALSE(QGuiApplicationPrivate::instance()->session_manager->allowsInteraction());
    commitSessionData(nullptr);
    EXPECT_TRUE(answerer.boxes().empty());
    // On disk at once, not after the copy's usual gathering of changes.
    const std::optional<KeptText> kept = runningCopy();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->text, u"Xalpha\n");
    EXPECT_EQ(kept->header.file, temp_ / "memo.txt");
    EXPECT_EQ(read_bytes(temp_ / "memo.txt"), "alpha\r\n");
}

TEST_F(KeptTextTest, LogoutThatMayAskAsksAsACloseDoes)
{
    for (const Answer answer : {Answer::Ok, Answer::Cancel}) {
        SCOPED_TRACE(answer == Answer::Ok ? "OK" : "Cancel");
        write_bytes(temp_ / "memo.txt", "alpha\r\n");
        start();
        clickFile("memo.txt");
        typeIntoMemo("X");
        MessageBoxAnswerer answerer({answer});
        InteractiveSession session;
        commitSessionData(&session);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, "save file?");
        EXPECT_FALSE(session.cancelled);
        EXPECT_EQ(read_bytes(temp_ / "memo.txt"), answer == Answer::Ok ? "Xalpha\r\n" : "alpha\r\n");
        // Saved or discarded, the text leaves no copy behind.
        EXPECT_TRUE(noCopies());
        window_.reset();
    }
}

TEST_F(KeptTextTest, LogoutWhoseSaveFailsCancelsTheLogoutAndKeepsTheCopy)
{
    start();
    clickFile("memo.txt");
    typeIntoMemo("X");
    fs::remove(temp_ / "memo.txt");
    fs::create_directory(temp_ / "memo.txt");
    MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
    InteractiveSession session;
    commitSessionData(&session);
    EXPECT_EQ(answerer.boxes().size(), 2u);
    EXPECT_TRUE(session.cancelled);
    window_.reset();
    EXPECT_EQ(left_copies(unsaved_folder()).size(), 1u);
}
#else
TEST_F(KeptTextTest, LogoutThroughTheSessionManager)
{
    GTEST_SKIP() << "Qt's private GUI headers (Debian's qt6-base-private-dev) are missing, so Qt's "
                    "commit of the session's data can't be called from a test";
}
#endif

}  // namespace
}  // namespace porlak::testing
