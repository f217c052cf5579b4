/*
 * Instantiates the quantizer choice validator for the two configuration types the header declares
 * extern.
 */
#include "ValidatorChoiceQuantizer.h"

template class ValidatorChoiceQuantizer<SrcConfigurationP2P>;
template class ValidatorChoiceQuantizer<SrcConfigurationD2P>;
