/*
 * Instantiates the container choice validator for the two configuration types the header declares
 * extern.
 */
#include "SrcTypeChoiceValidator.h"

template class SrcTypeChoiceValidator<SrcConfigurationP2P>;
template class SrcTypeChoiceValidator<SrcConfigurationD2P>;
