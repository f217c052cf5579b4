/*
 * Hands the base text field validator a pointer to member, so the inherited code is bound to
 * m_destination.
 */
#include "SrcDestinationValidator.h"

SrcDestinationValidator::SrcDestinationValidator(SrcConfiguration* configuration)
    : SrcTextFieldValidator(configuration, &SrcConfiguration::m_destination)
{
}

SrcDestinationValidator::~SrcDestinationValidator() {}

wxObject* SrcDestinationValidator::Clone() const
{
    return new SrcDestinationValidator(*this);
}
