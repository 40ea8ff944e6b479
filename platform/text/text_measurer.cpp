/*
 * Defines the measuring interface's virtual destructor, through which implementations are
 * destroyed.
 */
#include "platform/text/text_measurer.hpp"

namespace text {

TextMeasurer::~TextMeasurer() = default;

}  // namespace text
