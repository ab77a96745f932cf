#pragma once

#include <QWidget>

namespace porlak {

// A plain panel: a raised outer bevel, a lowered inner one, each two pixels wide,
// and its caption drawn at its centre, where its children mostly hide it. It has no
// frame, so its client area is all of it, and it takes no keyboard focus.
class BevelPanel : public QWidget {
public:
    BevelPanel(const QString& caption, QWidget* parent);

    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

}  // namespace porlak
