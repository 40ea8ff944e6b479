#pragma once

// Writes property lists in the binary form ("bplist00"), the form the phone's own writer uses:
// the smallest reference and offset sizes, integers in their smallest width (negatives in 8 bytes,
// values from 2^63 in 16), strings as ASCII when they can be, else UTF-16, equal strings once while
// their repeats keep within what the reader decodes (PropertyListReader::expansionAllowance).

#include <string>

#include "platform/foundation/property_list_value.hpp"

namespace foundation {

// Throws std::invalid_argument for containers nested deeper below the top than
// PropertyListReader::maxNestingDepth, which no reader of ours would take back.
std::string writeBinaryPropertyList(const PropertyListValue& top);
std::string writeBinaryPropertyList(const PropertyListValue::Dictionary& top);

}  // namespace foundation
