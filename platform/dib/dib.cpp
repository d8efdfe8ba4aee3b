// Placeholder until the codec lands.
#include "platform/dib/dib.h"

namespace dib {
Image DecodePackedDIB(const uint8_t*, size_t) { throw EDibError("DIB decoding is not built yet"); }
Image DecodeBMPFile(const uint8_t*, size_t) { throw EDibError("DIB decoding is not built yet"); }
}  // namespace dib
