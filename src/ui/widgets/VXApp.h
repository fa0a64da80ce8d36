#pragma once
// The application object: its notify() is the program-wide error handler. An exception that
// escapes the handling of any event becomes one error line (through OnException) and the program
// carries on.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class TVXApplication : public QApplication {
    Q_OBJECT
public:
    TVXApplication(int& argc, char** argv);
    ~TVXApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The receiver of escaped errors (the main window's AppEventsVXException); without one the
    // text goes to the debug output. Reset clears it only for the owner that set it.
    void SetExceptionHandler(const QObject* owner, std::function<void(const QString&)> handler);
    void ResetExceptionHandler(const QObject* owner);

    // The running instance, or null when the application object is of another class.
    static TVXApplication* Instance();

    // Hands the exception that is being handled (call inside a catch block) to the handler. Works
    // without a TVXApplication instance too, so that handlers may call it anywhere.
    static void HandleCurrentException();
    static void HandleException(std::exception_ptr error);

private:
    const QObject* FHandlerOwner = nullptr;
    std::function<void(const QString&)> FOnException;
};

// The message text of an exception: EVXError -> its Message, std::exception -> what(), anything
// else -> a generic text.
QString VXExceptionText(std::exception_ptr error);
