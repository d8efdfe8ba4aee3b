// frei0r.h, which declares its functions without C linkage of its own.
#pragma once

extern "C" {
#include <frei0r.h>
}
