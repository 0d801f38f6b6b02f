#pragma once
#include "data/DbError.h"

#include <QString>

// What a cash book action came to: done, refused with a message for the
// user, or stopped by the storage engine. Nothing is written unless done.
struct BookOutcome
{
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString message;

    bool ok() const { return kind == Kind::Done; }
    static BookOutcome done() { return {}; }
    static BookOutcome refused(const QString &text) { return {Kind::Refused, text}; }
    static BookOutcome failed(const DbError &e) { return {Kind::Failed, e.message()}; }
};
