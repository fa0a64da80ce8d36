/*
 * Catches exceptions at the event loop's border and turns them into text for a registered handler.
 * notify() and HandleCurrentException() both pass the current exception to HandleException(),
 * which gets its wording from VXExceptionText(). The text goes to the debug output when no handler
 * is set or the handler itself throws.
 */
#include "VXApp.h"

#include "VXConst.h"
#include "VXError.h"

#include <QDebug>

#include <new>

TVXApplication::TVXApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TVXApplication::~TVXApplication() = default;

bool TVXApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // The event counts as not handled.
        return false;
    }
}

void TVXApplication::SetExceptionHandler(const QObject* owner,
                                         std::function<void(const QString&)> handler) {
    FHandlerOwner = owner;
    FOnException = std::move(handler);
}

void TVXApplication::ResetExceptionHandler(const QObject* owner) {
    // An owner that resets late cannot remove the handler of its successor. The pointer is only
    // compared, never followed.
    if (FHandlerOwner != owner) return;
    FHandlerOwner = nullptr;
    FOnException = nullptr;
}

TVXApplication* TVXApplication::Instance() {
    return qobject_cast<TVXApplication*>(QCoreApplication::instance());
}

void TVXApplication::HandleCurrentException() {
    HandleException(std::current_exception());
}

void TVXApplication::HandleException(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined, so it stops here.
    if (!error) return;
    const QString text = VXExceptionText(error);
    TVXApplication* app = Instance();
    // The handler itself must never throw into the event loop.
    try {
        if (app && app->FOnException) {
            app->FOnException(text);
            return;
        }
    } catch (...) {
    }
    qWarning().noquote() << text;
}

QString VXExceptionText(std::exception_ptr error) {
    // Rethrowing is how the type is recovered. bad_alloc must come before its base std::exception,
    // or its own text would never be used.
    try {
        std::rethrow_exception(error);
    } catch (const EVXError& e) {
        return e.Message;
    } catch (const std::bad_alloc&) {
        return rsOutOfMemory;
    } catch (const std::exception& e) {
        return rsExceptionError.arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return rsUnknownError;
    }
}
