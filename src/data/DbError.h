#pragma once
#include <QString>
#include <stdexcept>

// A storage failure or a refused value; message() is shown to the user as is.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
