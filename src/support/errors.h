#pragma once

#include <QString>
#include <stdexcept>

/// Base of the errors that abandon an operation. The message is meant for the user as it stands.
class EVantrixError : public std::runtime_error
{
public:
    explicit EVantrixError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

/// A text that cannot be read as the number, date, Boolean or colour it should be.
class EConvertError : public EVantrixError
{
public:
    using EVantrixError::EVantrixError;
};

/// A file that cannot be read, parsed or written.
class EFileError : public EVantrixError
{
public:
    using EVantrixError::EVantrixError;
};
