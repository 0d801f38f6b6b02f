#pragma once
#include "core/MoneyEvent.h"

// The last money event of this program, waiting to be written on a
// rewritable membership card. PostingService sets it right after each
// commit (never for a posting that was refused or rolled back); the card
// write-back reads it once the dialog has closed and clears it.
namespace PendingCard {
void set(const CardUpdate &update);
bool isPending();
CardUpdate current();
void clear();
} // namespace PendingCard
