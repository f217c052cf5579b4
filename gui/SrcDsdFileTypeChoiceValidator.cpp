/*
 * Keeps the file type choice fixed: the transfer to the window selects item 0, the transfer back
 * stores the DSDIFF constant, and both return false without a control or a configuration.
 */
#include "SrcDsdFileTypeChoiceValidator.h"

#include "SrcInputFileInfoDsd.h"
#include "SrcValidatorControls.h"

SrcDsdFileTypeChoiceValidator::SrcDsdFileTypeChoiceValidator(SrcConfigurationP2D* configuration)
    : m_configuration(configuration)
{
}

SrcDsdFileTypeChoiceValidator::~SrcDsdFileTypeChoiceValidator() {}

wxObject* SrcDsdFileTypeChoiceValidator::Clone() const
{
    return new SrcDsdFileTypeChoiceValidator(*this);
}

bool SrcDsdFileTypeChoiceValidator::TransferToWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SrcSelectChoiceItem(*choice, 0);
    return true;
}

bool SrcDsdFileTypeChoiceValidator::TransferFromWindow()
{
    wxChoice* choice = SrcValidatorChoiceControl(*this);
    // The control must exist although its selection is not read.
    if (!choice || !m_configuration)
        return false;
    m_configuration->m_dsdFileType = SRC_DSD_FILE_DSDIFF;
    return true;
}
