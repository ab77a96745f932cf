#pragma once

#include <QDialog>

#include <cstddef>

class QLineEdit;
class QPushButton;

namespace porlak {

// The small window that asks which line to go to, as desktop editors' do: it shows the
// caret's line, selected so that typing replaces it, and says how many lines there are.
// Only a number from 1 up can be typed; Enter accepts it (the Go To button), Escape
// closes the window. While the field is empty, Enter does nothing.
class GoToLineDialog : public QDialog {
    Q_OBJECT

public:
    // Lines count from 1.
    GoToLineDialog(std::size_t caret_line, std::size_t line_count, QWidget* parent);

    // The line typed, the last line for any past it; 0 while the field is empty.
    std::size_t line() const;

private:
    std::size_t line_count_;
    QLineEdit* field_;
    QPushButton* go_;
};

}  // namespace porlak
