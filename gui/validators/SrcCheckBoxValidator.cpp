/*
 * Compiles both instances here, matching the header's extern template declarations.
 */
#include "SrcCheckBoxValidator.h"

template class SrcCheckBoxValidator<SrcConfiguration>;
template class SrcCheckBoxValidator<SrcConfigurationP2D>;
