#include "PendingCard.h"

namespace {
struct State
{
    bool pending = false;
    CardUpdate update;
};

State &state()
{
    static State s;
    return s;
}
} // namespace

void PendingCard::set(const CardUpdate &update)
{
    state().update = update;
    state().pending = true;
}

bool PendingCard::isPending()
{
    return state().pending;
}

CardUpdate PendingCard::current()
{
    return state().update;
}

void PendingCard::clear()
{
    state().pending = false;
}
