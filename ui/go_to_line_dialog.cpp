#include "go_to_line_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace porlak {

GoToLineDialog::GoToLineDialog(std::size_t caret_line, std::size_t line_count, QWidget* parent)
    : QDialog(parent), line_count_(line_count)
{
    setWindowTitle(tr("Go To Line"));
    auto* label = new QLabel(tr("Line number (1–%1):").arg(line_count), this);
    field_ = new QLineEdit(QString::number(caret_line), this);
    // Digits only, and no leading 0, so there is no line 0 to refuse.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]*")), field_));
    field_->selectAll();
    field_->setFocus();
    label->setBuddy(field_);

    auto* buttons = new QDialogButtonBox(this);
    go_ = buttons->addButton(tr("Go To"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    go_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A disabled default button takes no Enter.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { go_->setEnabled(!text.isEmpty()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::size_t GoToLineDialog::line() const
{
    const QString text = field_->text();
    if (text.isEmpty())
        return 0;
    bool fits = false;
    const qulonglong typed = text.toULongLong(&fits);
    // The validator lets only digits through, so a number too long to read is past the end.
    return fits ? std::size_t(std::min<qulonglong>(typed, line_count_)) : line_count_;
}

}  // namespace porlak
