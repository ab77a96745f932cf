#include "readmainF.h"

#include "bevel_panel.h"
#include "control_names.h"
#include "default_failure_handler.h"
#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "japanese_fonts.h"
#include "memo_text.h"
#include "mount_watcher.h"
#include "qt_text.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <exception>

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

Treadmain::Treadmain() : document_(*this)
{
    setWindowTitle(QStringLiteral("porlak"));
    setWindowIcon(QIcon(QStringLiteral(":/porlak.svg")));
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
    Memo_main = new TextMemo(Panel2);
    Memo_main->setCapacity(kMemoCapacity);
    Memo_main->setGeometry(8, 8, 385, 433);
    Memo_main->setFont(memo_font());
    QPalette white = Memo_main->palette();
    white.setColor(QPalette::Base, Qt::white);
    Memo_main->setPalette(white);

    RadioGroup = new porlak::RadioGroup(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, this);
    RadioGroup->setGeometry(568, 0, 40, 105);
    name_controls(*this);

    connect(FileListBox, &FileListBox::changed, this, &Treadmain::FileListBoxChange);
    connect(Memo_main, &TextMemo::clicked, this, &Treadmain::Memo_mainClick);
    connect(Memo_main, &TextMemo::keyDown, this, &Treadmain::Memo_mainKeyDown);
    connect(Memo_main, &TextMemo::userEdited, this, &Treadmain::Memo_mainChange);
    connect(Memo_main, &TextMemo::editRefused, this, &Treadmain::Memo_mainEditRefused);
    connect(RadioGroup, &RadioGroup::clicked, this, &Treadmain::RadioGroupClick);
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
    return document_.close();
}

void Treadmain::FileListBoxChange()
{
    show_failures_of([this] { document_.file_switch(); });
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
    show_default_failure(QStringLiteral("The file would be larger than %1 MiB, the most porlak opens. "
                                        "Nothing was changed.")
                             .arg(kMemoCapacity >> 20));
}

void Treadmain::RadioGroupClick()
{
    show_failures_of([this] { Memo_main->setScrollBars(ScrollStyles[std::size_t(RadioGroup->ItemIndex())]); });
}

std::filesystem::path Treadmain::selected_path()
{
    return FileListBox->FileName();
}

Status Treadmain::load(const std::filesystem::path& path)
{
    return as_failure_for(path, [&]() -> Status {
        FileOrigin origin;
        auto text = load_memo_text(path, &origin);
        if (!text.ok())
            return text.failure();
        Memo_main->setMemoText(std::move(text.value()));
        loaded_from_ = std::move(origin);
        return {};
    });
}

Status Treadmain::save(const std::filesystem::path& path)
{
    return as_failure_for(
        path, [&] { return save_memo_text(path, Memo_main->memoText(), loaded_from_ ? &*loaded_from_ : nullptr); });
}

bool Treadmain::ask(std::string_view text, std::string_view caption)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Ok;
}

void Treadmain::report_save_failure(const Failure& failure)
{
    const QString text =
        failure.path.empty()
            ? QStringLiteral("The text could not be saved: %1").arg(QString::fromLocal8Bit(failure.reason))
            : QStringLiteral("%1 could not be saved: %2")
                  .arg(display_path(failure.path), QString::fromLocal8Bit(failure.reason));
    show_default_failure(text, this);
}

void Treadmain::reselect(const std::filesystem::path& path)
{
    FileListBox->selectQuietly(path);
}

}  // namespace porlak
