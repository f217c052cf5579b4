/*
 * Binds the general text field validator to the configuration's m_postfix member; the base class
 * does the transfers.
 */
#include "SrcPostfixValidator.h"

SrcPostfixValidator::SrcPostfixValidator(SrcConfiguration* configuration)
    : SrcTextFieldValidator(configuration, &SrcConfiguration::m_postfix)
{
}

SrcPostfixValidator::~SrcPostfixValidator() {}

wxObject* SrcPostfixValidator::Clone() const
{
    return new SrcPostfixValidator(*this);
}
