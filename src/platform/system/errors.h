#pragma once

// The exception types of the class library and of file input and output.

#include <QString>
#include <stdexcept>

// The class library's general exception type: a message for the standard
// error display. Its message is the text the user sees.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &Message() const { return message_; }

private:
    QString message_;
};

// The class library's silent exception: it ends what was going on, and the
// standard error display shows nothing for it (a dialog the user cancelled).
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A text that is not a valid number ("'%s' ist kein gültiger Integerwert").
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Errors of the printer object.
class EPrinter : public Exception
{
public:
    using Exception::Exception;
};
