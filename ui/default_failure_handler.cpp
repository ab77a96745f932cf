/*
 * Turns failures into text and shows them in a modal critical box. Thrown exceptions are reduced
 * to a message first and then take the same path as messages passed in directly.
 */
#include "default_failure_handler.h"

#include "display_text.h"
#include "reason_text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace porlak {

QString application_title_for(const QString& program_file)
{
    QString name = QFileInfo(program_file).fileName();
    // Cuts at the first dot, not the last: "/opt/PORLAK.test.bin" becomes "Porlak".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString application_title()
{
    return application_title_for(QCoreApplication::applicationFilePath());
}

void show_default_failure(const QString& message, QWidget* over)
{
    QMessageBox box(QMessageBox::Critical, application_title(), message, QMessageBox::Ok, over);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void show_thrown_failure(std::exception_ptr failure)
{
    try {
        // Rethrowing is how the stored exception's type is recovered; the pointer must not be
        // null.
        std::rethrow_exception(failure);
    } catch (const std::exception& thrown) {
        show_default_failure(QString::fromUtf8(thrown.what()));
    } catch (...) {
        show_default_failure(QCoreApplication::translate("DefaultFailureHandler", "An unknown failure occurred."));
    }
}

QString failure_message(const Failure& failure)
{
    const QString reason = reason_text(failure);
    // Without a path the reason stands alone, with no stray ": " before it.
    if (failure.path.empty())
        return reason;
    return display_path(failure.path) + QStringLiteral(": ") + reason;
}

}  // namespace porlak
