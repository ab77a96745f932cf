#pragma once

#include "memo_fixture.h"

#include <QMouseEvent>

#include <cmath>

inline void mouse(QWidget* target, QEvent::Type type, QPoint at, std::uint64_t time)
{
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(target, &event);
}

// A memo clicked with the left button, at points found by the font's advances.
class ClickTest : public MemoTest {
protected:
    // The middle of the character at `index` of the first row.
    QPoint over(const QString& row, int index) const
    {
        QFontMetrics metrics(memo->font());
        int left = metrics.horizontalAdvance(row.left(index));
        int right = metrics.horizontalAdvance(row.left(index + 1));
        return {4 + (left + right) / 2, 4 + metrics.height() / 2};
    }
    // The point `fraction` of the way across columns [from, to) of the first row.
    QPoint across(const QString& row, int from, int to, double fraction) const
    {
        QFontMetricsF metrics(memo->font());
        qreal left = metrics.horizontalAdvance(row.left(from));
        qreal right = metrics.horizontalAdvance(row.left(to));
        return {4 + int(std::lround(left + (right - left) * fraction)), 4 + int(metrics.height() / 2)};
    }
    void click(QPoint at, std::uint64_t time, bool double_click = false)
    {
        mouse(memo->viewport(), double_click ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, time);
        mouse(memo->viewport(), QEvent::MouseButtonRelease, at, time + 1);
    }
    void doubleClick(QPoint at, std::uint64_t time)
    {
        click(at, time);
        click(at, time + 50, true);
    }
};
