/*
 * Compiles SrcChoiceValidator once per configuration type, matching the header's extern
 * declarations.
 */
#include "SrcChoiceValidator.h"

template class SrcChoiceValidator<SrcConfiguration>;
template class SrcChoiceValidator<SrcConfigurationP2P>;
template class SrcChoiceValidator<SrcConfigurationP2D>;
template class SrcChoiceValidator<SrcConfigurationD2P>;
