#pragma once
// Punch cards for the demonstration company: a few monthly employees with
// clocked days over the open monthly run, rounded to the quarter hour.

#include "database/Database.h"

namespace lark::punch {

// Adds the cards (deterministic: the same company gives the same rows) and
// returns the number of rows written; 0 when there is no open monthly run.
int fillDemoPunchCards(db::Database& db, int employees = 6);

}  // namespace lark::punch
