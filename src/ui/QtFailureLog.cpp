/*
 * Passes the core's failures to Qt's logging under a category of their own, so logging rules can
 * filter them.
 */
#include "ui/QtFailureLog.h"

#include <QString>

namespace tavrine::ui {

Q_LOGGING_CATEGORY(failureCategory, "tavrine.failure")

namespace {
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void QtFailureLog::failure(std::string_view operation, std::string_view reason) {
    // noquote keeps Qt from wrapping the text in quotes and escaping it.
    qCWarning(failureCategory).noquote()
        << fromUtf8(operation) + QStringLiteral(": ") + fromUtf8(reason);
}

}  // namespace tavrine::ui
