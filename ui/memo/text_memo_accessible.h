#pragma once

#include <QAccessibleWidget>

namespace porlak {

class TextMemo;

// What screen readers see of the memo: an editable multi-line text whose characters,
// lines, caret and selection they can read and set, as with Qt's own text widgets. The
// text is the text as it looks (porlak::memo::ShownTextIndex): a mark alone, a duplicate
// code's character alone, and offsets count its characters; a caret, selection or edit
// set through it lands on whole characters, so a carrier is never split. Every answer
// looks only at the part of the text it is about, so a huge text stays cheap. Offsets are
// Qt's int: a text of more than INT_MAX characters reads as its first INT_MAX. It reads
// the memo through the memo's public readers for screen readers alone.
class TextMemoAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit TextMemoAccessible(QWidget* widget);

    static QAccessibleInterface* create(const QString& class_name, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text which) const override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

private:
    TextMemo* memo() const;
    // Where the shown character at offset starts in the memo's text, and back.
    std::size_t positionOf(int offset) const;
    int offsetOf(std::size_t pos) const;
    // The piece of text of the given kind around offset.
    void unitAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const;
};

}  // namespace porlak
