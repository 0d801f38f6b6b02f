#pragma once
#include "core/Outcome.h"
#include "widgets/Prompt.h"

// Shows why an action did not happen: a storage failure as an error, a
// refusal as a message. Nothing is shown for a refusal without text.
inline void ReportOutcome(QWidget *parent, const Outcome &o)
{
    if (o.kind == Outcome::Kind::Failed)
        Prompt::error(parent, o.message);
    else if (!o.ok() && !o.message.isEmpty())
        Prompt::info(parent, o.message);
}
