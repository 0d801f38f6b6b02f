#pragma once
#include "data/DbError.h"

#include <QString>

// What a register, posting or cash book action came to: done, refused with
// a message for the user, or stopped by the storage engine (shown as an
// error). Nothing is written unless it is done.
struct Outcome
{
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString message;

    bool ok() const { return kind == Kind::Done; }
    static Outcome done() { return {}; }
    static Outcome refused(const QString &text) { return {Kind::Refused, text}; }
    static Outcome failed(const DbError &e) { return {Kind::Failed, e.message()}; }
};
