#pragma once
#include <wx/arrstr.h>
#include <wx/validate.h>

#include "SrcConfiguration.h"
#include "SrcConfigurationSuperBatch.h"

// One row of the super-batch editor's list: the name of the configuration's .src file without
// folder and extension, its module ("P2P", "P2D", "D2P") and the folder of the file (with the
// volume); the name and folder are empty for a configuration without a file.
wxArrayString SrcConfigurationListRow(const SrcConfiguration& configuration);

// ID_LISTCTRL_INPUT of the super-batch editor: one read-only row per entry of the editor's
// super batch, in stored order (row i is entry i, also in its item data), under the columns
// "Configuration", "Type" and "Location". GUI thread only.
class SrcConfigurationListValidator : public wxValidator
{
public:
    // batch is the editor's copy; not owned, it outlives the list.
    explicit SrcConfigurationListValidator(SrcConfigurationSuperBatch* batch);
    SrcConfigurationListValidator(const SrcConfigurationListValidator&) = default;
    ~SrcConfigurationListValidator() override;

    wxObject* Clone() const override;
    // The list judges nothing: entries were checked when they were added.
    bool Validate(wxWindow* parent) override;
    // Rebuilds columns and rows; false without a list.
    bool TransferToWindow() override;
    // The list is only shown: true, nothing changes.
    bool TransferFromWindow() override;

private:
    SrcConfigurationSuperBatch* m_batch;
};
