#include "readmainF.h"

#include "bevel_panel.h"
#include "control_names.h"
#include "default_failure_handler.h"
#include "directory_list_box.h"
#include "display_text.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "find_window.h"
#include "go_to_line_dialog.h"
#include "japanese_fonts.h"
#include "memo_text.h"
#include "mount_watcher.h"
#include "paint_ahead.h"
#include "radio_group.h"
#include "reason_text.h"
#include "recovery/kept_text_journal.h"
#include "recovery/left_copies.h"
#include "text_memo.h"
#include "tree_text_source.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QShowEvent>

#include <algorithm>
#include <exception>
#include <utility>

namespace porlak {

namespace {

// A failure thrown while loading or saving (out of memory) becomes the document's
// Failure for the file, like any other reason the file could not be read or written.
template <class Step>
Status as_failure_for(const std::filesystem::path& path, Step&& step)
{
    try {
        return step();
    } catch (const std::exception& failure) {
        return Failure{path, failure.what()};
    }
}

QPushButton* hidden_button(const QString& caption, const QRect& bounds, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(bounds);
    button->setAutoDefault(false);
    button->hide();
    return button;
}

}  // namespace

Treadmain::Treadmain() : document_(*this), recovery_(unsaved_folder())
{
    setWindowTitle(QStringLiteral("porlak"));
    setFont(window_font());
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinWidth, kMinHeight);

    Button_setup = hidden_button(QStringLiteral("setup"), QRect(632, 16, 75, 25), this);
    Button_open = hidden_button(QStringLiteral("open"), QRect(632, 48, 75, 25), this);

    Panel1 = new BevelPanel(QStringLiteral("Panel1"), this);
    Panel1->setGeometry(0, 0, 160, 449);
    DriveComboBox = new porlak::DriveComboBox(Panel1);
    DriveComboBox->setGeometry(8, 8, 145, 18);
    DirectoryListBox = new porlak::DirectoryListBox(Panel1);
    DirectoryListBox->setGeometry(8, 32, 145, 97);
    FileListBox = new porlak::FileListBox(Panel1);
    FileListBox->setGeometry(8, 136, 145, 249);
    FileListBox->setMask(kTextFileMask);
    DriveComboBox->setDirList(DirectoryListBox);
    DirectoryListBox->setFileList(FileListBox);
    mounts_ = new MountWatcher(current_user(), this);
    connect(mounts_, &MountWatcher::drivesChanged, DriveComboBox, &DriveComboBox::followMounts);

    Panel2 = new BevelPanel(QStringLiteral("Panel2"), this);
    Panel2->setGeometry(160, 0, 401, 449);
    Memo_main = new TextMemo(memo_font(), Panel2);
    Memo_main->setCapacity(kMemoCapacity);
    Memo_main->setGeometry(8, 8, 385, 433);
    // The form's text for the memo, shown until a file is loaded.
    Memo_main->setMemoText(u"Memo_main");

    RadioGroup = new porlak::RadioGroup(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, this);
    RadioGroup->setGeometry(568, 0, 40, 105);
    name_controls(*this);

    connect(FileListBox, &FileListBox::changed, this, &Treadmain::FileListBoxChange);
    connect(Memo_main, &TextMemo::clicked, this, &Treadmain::Memo_mainClick);
    connect(Memo_main, &TextMemo::keyDown, this, &Treadmain::Memo_mainKeyDown);
    connect(Memo_main, &TextMemo::userEdited, this, &Treadmain::Memo_mainChange);
    connect(Memo_main, &TextMemo::compositionChanged, this, &Treadmain::Memo_mainChange);
    connect(Memo_main, &TextMemo::editRefused, this, &Treadmain::Memo_mainEditRefused);
    connect(Memo_main, &TextMemo::textChanged, this,
            [this](const porlak::memo::Edit& change, const porlak::memo::TextTree& text) {
                recovery_.changed(change.pos, change.removed.size(), std::make_unique<TreeTextSource>(change.inserted),
                                  [&] { return std::make_unique<TreeTextSource>(text); });
            });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, &Treadmain::commitData, Qt::DirectConnection);
    connect(RadioGroup, &RadioGroup::clicked, this, &Treadmain::RadioGroupClick);

    // Shortcuts take the key before the control with the focus sees it, so the memo
    // counts no key press for them: the save leaves the text untouched. A key held down
    // saves once, not at the keyboard's repeat rate.
    for (auto [key, step] : {std::pair{QKeySequence(QKeySequence::Save), &Treadmain::saveNow},
                             std::pair{QKeySequence(Qt::CTRL | Qt::Key_G), &Treadmain::goToLine}}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, step);
    }

    // Find and Replace, in a window of their own over this one. F3 and Shift+F3 in the
    // memo search again without it; as shortcuts, none of these keys touches the text.
    const auto find_key = [this](QShortcut* shortcut, void (FindWindow::*step)()) {
        connect(shortcut, &QShortcut::activated, this, [this, step] { (findWindow()->*step)(); });
    };
    find_key(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &FindWindow::openFind);
    find_key(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this), &FindWindow::openReplace);
    find_key(new QShortcut(QKeySequence(Qt::Key_F3), Memo_main, nullptr, nullptr, Qt::WidgetShortcut),
             &FindWindow::findNext);
    find_key(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), Memo_main, nullptr, nullptr, Qt::WidgetShortcut),
             &FindWindow::findPrevious);
}

FindWindow* Treadmain::findWindow()
{
    // Made when first asked for: its fields and buttons would add to the start-up.
    if (!find_)
        find_ = new FindWindow(Memo_main, this);
    return find_;
}

Status Treadmain::startBrowsing()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        return Failure{{}, "The current folder can't be read: " + error.message()};
    DriveComboBox->setDrives(mounts_->drives(), folder);
    return DirectoryListBox->setDirectory(folder);
}

void Treadmain::placeOnScreen()
{
    const QScreen* shown_on = screen();
    if (!shown_on)
        return;
    const QSize frame = frameExtent();
    placed_without_frame_ = frame.isNull();
    const QSize fits = shown_on->availableGeometry().size() - frame;
    resize(QSize(kClientWidth, kClientHeight).boundedTo(fits).expandedTo(QSize(kMinWidth, kMinHeight) - frame));
    centreOnScreen();
}

void Treadmain::centreOnScreen()
{
    const QScreen* shown_on = screen();
    if (!shown_on)
        return;
    const QSize outer = frameGeometry().size();
    const QRect area = shown_on->availableGeometry();
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
         area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

QSize Treadmain::frameExtent() const
{
    return frameGeometry().size() - size();
}

void Treadmain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The window manager reports the frame with the first move after mapping.
    if (frameExtent().isNull())
        return;
    keepSmallestOuterSize();
    if (placed_without_frame_)
        placeOnScreen();
}

void Treadmain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window is no new show.
    if (event->spontaneous())
        return;
    FormShow();
    // The first control in tab order that can take the focus gets it.
    if (!focusWidget())
        focusNextChild();
    // Queued: the window is handed to the window manager once this event is handled.
    QMetaObject::invokeMethod(
        this, [this] { paint_ahead(*this); }, Qt::QueuedConnection);
}

void Treadmain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void Treadmain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void Treadmain::keepSmallestOuterSize()
{
    // The smallest window counts the frame as the window manager reports it; until
    // one is known the client area stands for it. The minimum size stops the frame
    // drag there, so no resize has to be undone afterwards.
    const QSize outer = frameGeometry().size();
    const QSize frame = outer - size();
    const QSize smallest(kMinWidth - frame.width(), kMinHeight - frame.height());
    if (minimumSize() != smallest)
        setMinimumSize(smallest);
    if (outer.width() < kMinWidth || outer.height() < kMinHeight)
        resize(std::max(width(), smallest.width()), std::max(height(), smallest.height()));
}

void Treadmain::FormShow()
{
    RadioGroup->setItemIndex(0);
    Memo_main->setScrollBars(ScrollStyles[std::size_t(RadioGroup->ItemIndex())]);
    document_.shown();
}

void Treadmain::FormResize()
{
    keepSmallestOuterSize();

    const int cw = width();
    const int ch = height();
    RadioGroup->move(cw - RadioGroup->width() - 5, 5);
    Panel1->setGeometry(0, 0, 160, ch);
    Panel2->setGeometry(160, 0, cw - (Panel1->width() + RadioGroup->width() + 5 + 5), ch);
    Memo_main->setGeometry(5, 5, Panel2->width() - 10, Panel2->height() - 10);
    DriveComboBox->setGeometry(5, 5, Panel1->width() - 10, 18);
    DirectoryListBox->setGeometry(5, 28, Panel1->width() - 10, 100);
    // The file list's height reads its new top.
    FileListBox->move(5, 133);
    FileListBox->resize(Panel1->width() - 10, Panel1->height() - FileListBox->y() - 5);
}

bool Treadmain::FormClose()
{
    const bool closing = document_.close();
    forgetCopyIfUntouched();
    return closing;
}

void Treadmain::FileListBoxChange()
{
    show_failures_of([this] {
        document_.file_switch();
        forgetCopyIfUntouched();
    });
}

void Treadmain::Memo_mainClick()
{
    document_.touch();
}

void Treadmain::Memo_mainKeyDown()
{
    document_.touch();
}

void Treadmain::Memo_mainChange()
{
    document_.touch();
}

void Treadmain::Memo_mainEditRefused()
{
    show_default_failure(tr("The file would be larger than %1 MiB, the most porlak opens. Nothing was changed.")
                             .arg(kMemoCapacity >> 20));
}

void Treadmain::RadioGroupClick()
{
    show_failures_of([this] { Memo_main->setScrollBars(ScrollStyles[std::size_t(RadioGroup->ItemIndex())]); });
}

void Treadmain::saveNow()
{
    show_failures_of([this] {
        document_.save_now();
        forgetCopyIfUntouched();
    });
}

void Treadmain::goToLine()
{
    show_failures_of([this] {
        auto* dialog = new GoToLineDialog(Memo_main->caretLine() + 1, Memo_main->lineCount(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // A caret moved from outside the memo is no edit: the text stays as touched as it was.
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            Memo_main->goToLine(dialog->line() - 1);
            Memo_main->setFocus();
        });
        dialog->open();
    });
}

std::filesystem::path Treadmain::selected_path()
{
    return FileListBox->FileName();
}

Status Treadmain::load(const std::filesystem::path& path)
{
    return as_failure_for(path, [&]() -> Status {
        FileOrigin origin;
        // A file that changed during the load has no stamp its text can be told by.
        const std::optional<FileStamp> before = stamp_of(path);
        auto text = load_memo_text(path, &origin);
        if (!text.ok())
            return text.failure();
        const std::optional<FileStamp> after = stamp_of(path);
        Memo_main->setMemoText(std::move(text.value()));
        loaded_from_ = std::move(origin);
        recovery_.text_loaded(path, before == after ? after : std::nullopt);
        return {};
    });
}

Status Treadmain::save(const std::filesystem::path& path)
{
    return as_failure_for(path, [&] {
        // Text an input method is still composing is part of what the user wrote, also for a
        // save that asks nothing.
        Memo_main->commitComposition();
        // The memo's pieces as they are (a copy of the tree shares them), not a flat copy.
        Status saved = save_memo_text(path, TreeTextSource(Memo_main->text()), loaded_from_ ? &*loaded_from_ : nullptr);
        if (saved.ok())
            recovery_.text_saved(path, stamp_of(path));
        return saved;
    });
}

bool Treadmain::ask(std::string_view text, std::string_view caption)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    // The box takes the focus, and with it an input method commits what it composes in the
    // memo on some platforms; it is typed in first on all of them, so that OK saves it and
    // Cancel leaves it unsaved with the rest of the text.
    Memo_main->commitComposition();
    return box.exec() == QMessageBox::Ok;
}

void Treadmain::report_save_failure(const Failure& failure)
{
    const QString text = failure.path.empty()
                             ? tr("The text could not be saved: %1").arg(reason_text(failure))
                             : tr("%1 could not be saved: %2").arg(display_path(failure.path), reason_text(failure));
    show_default_failure(text, this);
}

void Treadmain::forgetCopyIfUntouched()
{
    if (!document_.modified())
        recovery_.discard();
}

void Treadmain::commitData(QSessionManager& manager)
{
    if (!manager.allowsInteraction()) {
        recovery_.flush();
        return;
    }
    // As a close: the save question when touched; a failed save keeps the session.
    const bool settled = FormClose();
    manager.release();
    if (!settled)
        manager.cancel();
}

void Treadmain::endAtSignal()
{
    ending_ = true;
    recovery_.keep();
    QCoreApplication::exit(0);
}

void Treadmain::offerKeptTexts()
{
    const std::filesystem::path folder = unsaved_folder();
    if (folder.empty())
        return;
    for (LeftCopy& left : left_copies(folder)) {
        if (ending_)
            return;
        show_failures_of([&] { offerKeptText(left); });
    }
}

void Treadmain::offerKeptText(LeftCopy& left)
{
    Result<KeptText> kept = read_kept_text(left.journal, left.base);
    if (!kept.ok()) {
        show_default_failure(tr("A text kept from an earlier run can't be read: %1. It stays in %2.")
                                 .arg(reason_text(kept.failure()), display_path(left.journal)),
                             this);
        return;
    }
    const std::filesystem::path& file = kept.value().header.file;
    QString question = file.empty()
                           ? tr("Text typed before any file was opened was not saved when porlak last ended.")
                           : tr("The text of %1 was not saved when porlak last ended.").arg(display_path(file));
    switch (file_since(kept.value().header)) {
    case FileSince::Same:
        break;
    case FileSince::Changed:
        question += QLatin1Char(' ') + tr("The file has changed since its text was loaded.");
        break;
    case FileSince::Gone:
        question += QLatin1Char(' ') + tr("The file is gone since its text was loaded.");
        break;
    }
    question += QStringLiteral("\n\n") + tr("OK takes the text back, Cancel discards it.");
    const bool take = ask(question.toStdString(), tr("unsaved text").toStdString());
    if (ending_)
        return;
    if (!take) {
        remove_left_copy(left);
        return;
    }
    document_.take_back(file, [&] {
        porlak::memo::TextTree copy(kept.value().text);
        Memo_main->setMemoText(std::move(kept.value().text));
        loaded_from_.reset();
        recovery_.take_over(file, kept.value().header.stamp, std::make_unique<TreeTextSource>(std::move(copy)),
                            std::move(left));
    });
}

void Treadmain::reselect(const std::filesystem::path& path)
{
    FileListBox->selectQuietly(path);
}

}  // namespace porlak
