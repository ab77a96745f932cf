#include "reason_text.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace porlak {

namespace {

// The reasons the core words itself (document/), with %1, %2, … where it puts a file's
// name, a number, a character or the system's reason.
constexpr const char* kReasons[] = {
    QT_TRANSLATE_NOOP("FailureReason", "No file to save to"),
    QT_TRANSLATE_NOOP("FailureReason", "Not a regular file"),
    QT_TRANSLATE_NOOP("FailureReason", "the file is being saved by another program"),
    QT_TRANSLATE_NOOP("FailureReason", "the drive it was loaded from, %1, is no longer there"),
    QT_TRANSLATE_NOOP("FailureReason", "%1; the old text is kept in %2"),
    QT_TRANSLATE_NOOP("FailureReason",
                      "its set-user-ID or set-group-ID bit would be lost, and only its owner can set it again"),
    QT_TRANSLATE_NOOP("FailureReason", "its file capabilities would be lost, and only root can set them again"),
    QT_TRANSLATE_NOOP("FailureReason", "%1 on line %2 can't be written in Shift-JIS"),
    QT_TRANSLATE_NOOP("FailureReason", "at %1 bytes the file would be larger than %2 MiB, the most porlak opens"),
    QT_TRANSLATE_NOOP("FailureReason", "the file is larger than %1 MiB, the most porlak opens"),
    QT_TRANSLATE_NOOP("FailureReason",
                      "with its line breaks as CR LF the file would take %1 bytes, more than the %2 MiB porlak opens"),
    QT_TRANSLATE_NOOP("FailureReason", "the text at %1 on line %2 would not load as it stands"),
    QT_TRANSLATE_NOOP("FailureReason", "the invalid byte %1 on line %2 would join %3 after it"),
    QT_TRANSLATE_NOOP("FailureReason", "%1 %2 on line %3 is no byte porlak read: %4 loads as %5"),
    QT_TRANSLATE_NOOP("FailureReason", "the copy of the file is incomplete"),
    QT_TRANSLATE_NOOP("FailureReason", "the copy of the text is incomplete"),
    QT_TRANSLATE_NOOP("FailureReason", "the copy is damaged"),
    QT_TRANSLATE_NOOP("FailureReason", "The current folder can't be read: %1"),
};

// The words the core puts into those reasons: what a lone lead byte would join, what a
// byte loads as. Only a reason's parts are looked up here, so a file's name is never taken
// for one.
constexpr const char* kParts[] = {
    QT_TRANSLATE_NOOP("FailureReason", "the line break"),
    QT_TRANSLATE_NOOP("FailureReason", "the invalid byte %1"),
    QT_TRANSLATE_NOOP("FailureReason", "the character %1"),
    QT_TRANSLATE_NOOP("FailureReason", "a line break"),
};

struct Wording {
    const char* english;
    QRegularExpression pattern;  // the whole text, a group for each %n
};

template <std::size_t n>
std::vector<Wording> wordings(const char* const (&english)[n])
{
    static const QRegularExpression placeholder(QStringLiteral("\\\\?%[1-9]"));
    std::vector<Wording> made;
    for (const char* text : english) {
        QString pattern = QRegularExpression::escape(QString::fromUtf8(text));
        pattern.replace(placeholder, QStringLiteral("(.+?)"));
        made.push_back({text, QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'))});
    }
    return made;
}

// The translation of the first wording that matches, with its parts put in at once, so a
// part holding "%1" (a file's name) stays as it is; nullopt when none matches.
std::optional<QString> worded(const std::vector<Wording>& table, const QString& text, bool word_parts)
{
    static const std::vector<Wording> parts = wordings(kParts);
    for (const Wording& wording : table) {
        const QRegularExpressionMatch match = wording.pattern.match(text);
        if (!match.hasMatch())
            continue;
        const QString translated = QCoreApplication::translate("FailureReason", wording.english);
        QString filled;
        for (qsizetype i = 0; i < translated.size(); ++i) {
            const int part = i + 1 < translated.size() && translated[i] == u'%' ? translated[i + 1].digitValue() : -1;
            if (part < 1 || part > match.lastCapturedIndex()) {
                filled += translated[i];
                continue;
            }
            const QString captured = match.captured(part);
            filled += word_parts ? worded(parts, captured, false).value_or(captured) : captured;
            ++i;
        }
        return filled;
    }
    return std::nullopt;
}

}  // namespace

QString reason_text(const Failure& failure)
{
    static const std::vector<Wording> reasons = wordings(kReasons);
    const QString reason = QString::fromUtf8(failure.reason);
    return worded(reasons, reason, true).value_or(reason);
}

}  // namespace porlak
