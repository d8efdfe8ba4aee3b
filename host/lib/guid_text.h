// Class identifiers in their registry form, "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}".
#pragma once

#include <optional>
#include <string>

#include "platform/protocol.h"

namespace host {

std::string GuidText(const MervoGUID& guid);
// Braces optional, hex digits in any case; nullopt for anything else.
std::optional<MervoGUID> ParseGuid(const std::string& text);
bool SameGuid(const MervoGUID& a, const MervoGUID& b);

}  // namespace host
