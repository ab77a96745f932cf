/*
 * Answers message boxes while a test's own code is blocked behind them. A timer looks for an
 * active modal box, records what it shows and then presses a button or closes it, taking the
 * answers in the order given. The recorded boxes can be checked afterwards, for which
 * is_one_failure_box covers the common case of a single error box.
 */
#include "message_box_answerer.h"

#include "default_failure_handler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace porlak::testing {

MessageBoxAnswerer::MessageBoxAnswerer(std::deque<Answer> answers) : answers_(std::move(answers))
{
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    // A blocking message box runs its own event loop, so the timer goes on firing while the box is
    // open.
    timer_.start(5);
}

void MessageBoxAnswerer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == handled_ || !box->isVisible())
        return;
    // A box can still be the active one at the next tick; remembering it keeps it from being
    // recorded and answered twice.
    handled_ = box;
    const QMessageBox::StandardButton default_button =
        box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    QStringList button_texts;
    for (QAbstractButton* button : box->buttons())
        button_texts.append(button->text());
    // Recorded before the answer, which closes the box.
    boxes_.push_back(SeenBox{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), default_button,
                             box->windowModality() == Qt::ApplicationModal, button_texts});
    Answer answer = Answer::Cancel;
    if (answers_.empty()) {
        ++unanswered_;
        // With no answer left, the box is still closed, by Cancel where it has one and otherwise
        // by OK, so the test doesn't hang; the count keeps track of it.
        answer = box->button(QMessageBox::Cancel) ? Answer::Cancel : Answer::Ok;
    } else {
        answer = answers_.front();
        answers_.pop_front();
    }
    switch (answer) {
    case Answer::Ok:
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        break;
    case Answer::Cancel:
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        break;
    case Answer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Answer::CloseButton:
        box->close();
        break;
    }
}

::testing::AssertionResult is_one_failure_box(const std::vector<SeenBox>& boxes, std::initializer_list<QString> parts)
{
    // Checked first, as front() needs a box to be there.
    if (boxes.size() != 1)
        return ::testing::AssertionFailure() << boxes.size() << " boxes came instead of one";
    const SeenBox& box = boxes.front();
    if (box.title != application_title() || box.icon != QMessageBox::Critical)
        return ::testing::AssertionFailure() << "no stop box of the application: " << box.title.toStdString();
    for (const QString& part : parts)
        if (!box.text.contains(part))
            return ::testing::AssertionFailure()
                   << "\"" << box.text.toStdString() << "\" lacks \"" << part.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

}  // namespace porlak::testing
