/*
 * Instantiates the validator for both configuration types, matching the header's extern
 * declarations.
 */
#include "SrcQuantizerChoiceValidator.h"

template class SrcQuantizerChoiceValidator<SrcConfigurationP2P>;
template class SrcQuantizerChoiceValidator<SrcConfigurationD2P>;
