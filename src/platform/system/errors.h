#pragma once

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
