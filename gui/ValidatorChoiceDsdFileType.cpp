/*
 * Runs the DSD file type choice with one fixed outcome: item 0 is what shows, and DsdFileDsdiff is
 * what gets stored.
 */
#include "ValidatorChoiceDsdFileType.h"

#include "SrcInputFileInfoDsd.h"
#include "SrcValidatorControls.h"

ValidatorChoiceDsdFileType::ValidatorChoiceDsdFileType(SrcConfigurationP2D* configuration)
    : m_configuration(configuration)
{
}

ValidatorChoiceDsdFileType::~ValidatorChoiceDsdFileType() {}

wxObject* ValidatorChoiceDsdFileType::Clone() const
{
    return new ValidatorChoiceDsdFileType(*this);
}

bool ValidatorChoiceDsdFileType::TransferToWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    SelectChoiceItem(*choice, 0);
    return true;
}

bool ValidatorChoiceDsdFileType::TransferFromWindow()
{
    wxChoice* choice = ValidatorChoiceControl(*this);
    if (!choice || !m_configuration)
        return false;
    // The selection is not read, so any other stored type is replaced by the first transfer from
    // the window.
    m_configuration->m_dsdFileType = DsdFileDsdiff;
    return true;
}
