// The plug-in's objects as the host holds them: assets, transitions and the registration
// object, each a protocol struct whose table forwards to the kit's C++ object inside.
#pragma once

#include <cstdint>

#include "platform/kit/classes.h"
#include "platform/protocol.h"

namespace kit {

MervoGUID ToMervoGUID(const TGUID& guid);
TGUID FromMervoGUID(const MervoGUID& guid);

// How many objects made for the host are alive (DllCanUnloadNow).
int32_t LiveObjects();

// Each raises on failure: std::invalid_argument for parameters that do not fit the class.
// `member` may be nullptr (an asset without a holding member).
MervoAsset* NewAssetObject(const TDXClassEntry& entry, MervoMember* member);
// `asset` must be one of ours, of a class whose transition class is `entry`'s.
MervoTransition* NewTransitionObject(const TDXClassEntry& entry, MervoAsset* asset,
                                     MervoMovie* movie);
MervoRegistrar* NewRegistrarObject();

}  // namespace kit
