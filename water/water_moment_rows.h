// Row kernels of the Water frames composed between moving pictures.
#pragma once

#include <cstdint>

namespace water {

// out[i] := covered[i] != 0 ? n[i] : o[i], all four bytes. out may be o or n.
void SelectRow(const uint8_t* covered, const uint32_t* o, const uint32_t* n, uint32_t* out,
               int32_t count);

}  // namespace water
