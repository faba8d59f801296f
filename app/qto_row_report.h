// The report of a row the target refused. A repeated key names the key, its
// columns and the row's values in them, with Oracle's error, so that the
// user can find the row; any other refusal keeps its error. Pure; any
// thread.
#pragma once

#include "TK/tk_excep.h"
#include "UDB/udb_db.h"

// A level-0 exception to report for `record`, which the target refused
// with `e`; `indexes` are the dump table's keys.
tk_exception qto_rejected_row(const tk_exception& e, const udb_record& record, const udb_indexes& indexes);
