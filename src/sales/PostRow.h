#pragma once
#include "core/Outcome.h"

#include <functional>

class Database;
class RowEditor;
class Transaction;

// Writes an entry's row in one transaction and says how it went: a new row
// is inserted, an existing one updated, or refused when it was deleted
// meanwhile. `prepare` runs first in that transaction: it hands out a number
// the row needs (under that number's lock), or refuses. Unless it is done,
// the row is left as it was and nothing is written.
Outcome PostRow(Database &db, RowEditor &row, const std::function<Outcome(Transaction &)> &prepare = {});
