// The OLE Automation value layer: one include for all of port/ole.
// See port/ole/README.md for the contract.
#pragma once

#include "port/ole/date_time.h"
#include "port/ole/decimal.h"
#include "port/ole/ole_types.h"
#include "port/ole/text.h"
#include "port/ole/var_conv.h"
#include "port/ole/var_date.h"
#include "port/ole/variant.h"
