#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <initializer_list>
#include <vector>

namespace porlak::testing {

// How a test answers a modal box, each the way a user would.
enum class Answer { Ok, Cancel, Escape, CloseButton };

// What a box looked like when it came up.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
    bool application_modal;
    QStringList button_texts;  // as the buttons read, in the box's order
};

// Watches for modal message boxes while it lives and answers them in order. A box
// that comes when no answer is left is recorded and cancelled, so the test sees it.
class MessageBoxAnswerer : public QObject {
public:
    explicit MessageBoxAnswerer(std::deque<Answer> answers = {});

    const std::vector<SeenBox>& boxes() const { return boxes_; }
    std::size_t unanswered() const { return unanswered_; }

private:
    void poll();

    QTimer timer_;
    std::deque<Answer> answers_;
    std::vector<SeenBox> boxes_;
    std::size_t unanswered_ = 0;
    QPointer<QMessageBox> handled_;
};

// Success when the boxes are one box of the default failure handler (a stop box
// captioned with the application's title) whose text holds each of the parts.
::testing::AssertionResult is_one_failure_box(const std::vector<SeenBox>& boxes, std::initializer_list<QString> parts);

}  // namespace porlak::testing
