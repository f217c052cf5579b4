/*
 * Instantiates the container type validator for the two configuration types the header declares
 * extern.
 */
#include "ValidatorChoiceType.h"

template class ValidatorChoiceType<SrcConfigurationP2P>;
template class ValidatorChoiceType<SrcConfigurationD2P>;
