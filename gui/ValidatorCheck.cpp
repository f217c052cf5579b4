/*
 * Instantiates the check box validator for SrcConfiguration and SrcConfigurationP2D.
 */
#include "ValidatorCheck.h"

template class ValidatorCheck<SrcConfiguration>;
template class ValidatorCheck<SrcConfigurationP2D>;
