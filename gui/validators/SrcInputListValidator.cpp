/*
 * Turns the inputs of a configuration into the texts of the editor's input list and puts them on
 * screen. SrcInputListRow builds a row from the shared columns plus those of its PCM or DSD type,
 * in the order of SrcInputListHeadings. The validator hands the rows to SrcFillInputList for a
 * first fill or a changed row count, and otherwise to SrcUpdateInputListTexts. Both pass them
 * whole to an SrcInputListCtrl, which serves them through OnGetItemText, and write a plain list
 * cell by cell.
 */
#include "SrcInputListValidator.h"

#include "QDspLogMessage.h"

#include "SrcFormatText.h"

#include <memory>

#include <wx/sizer.h>
#include <wx/wupdlock.h>

namespace
{
// Headings and texts are matched by position alone, so this order must stay that of CommonColumns,
// and type-specific columns are appended after it.
wxArrayString CommonHeadings()
{
    wxArrayString headings;
    for (const char* heading : {"Source", "Rate", "Length", "Channels", "Source Path", "Target(s)"})
        headings.Add(heading);
    return headings;
}

wxArrayString CommonColumns(const SrcInputFileInfo& input, const wxArrayString& targetPaths)
{
    wxArrayString row;
    row.Add(input.GetFile().GetFullName());
    row.Add(SrcFormatRate(input.GetSampleRate()));
    row.Add(SrcFormatDuration(input.GetLength(), input.GetSampleRate()));
    row.Add(SrcFormatC("%i", input.GetChannels()));
    row.Add(input.GetFile().GetPath(wxPATH_GET_VOLUME));
    row.Add(SrcJoinTargetNames(targetPaths));
    return row;
}

// DSDIFF texts are bytes: UTF-8 when they are, else taken as Latin-1.
// Text from a file as a list shows it: a line feed or other control byte would break the row,
// so control bytes are shown as "\xNN"; a text that is no UTF-8 is taken as Latin-1.
wxString BytesText(const std::string& bytes)
{
    // FromUTF8 returns an empty string for invalid UTF-8, so an empty result from non-empty bytes
    // selects the Latin-1 path below.
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!text.empty() || bytes.empty())
        return wxString::FromUTF8(QDspEscapeText(bytes));
    wxString latin;
    for (const wxUniChar c : wxString::From8BitData(bytes.data(), bytes.size()))
    {
        // From8BitData made each byte the code point of the same value: 0xE9 stays as é, while a
        // line feed (10) becomes the four characters \x0a. The range 0x7F to 0x9F holds DEL and
        // the C1 controls.
        const unsigned v = c.GetValue();
        if (v < 0x20 || (v >= 0x7F && v <= 0x9F))
            latin += wxString::Format("\\x%02x", v);
        else
            latin += c;
    }
    return latin;
}
} // namespace

template <> wxArrayString SrcInputListHeadings<SrcInputFileInfoPcm>()
{
    wxArrayString headings = CommonHeadings();
    headings.Add("Format");
    return headings;
}

template <> wxArrayString SrcInputListHeadings<SrcInputFileInfoDsd>()
{
    wxArrayString headings = CommonHeadings();
    headings.Add("Ch Descr");
    headings.Add("Comments");
    return headings;
}

wxString SrcJoinTargetNames(const wxArrayString& targetPaths)
{
    wxArrayString names;
    for (const wxString& path : targetPaths)
        names.Add(path.empty() ? wxString() : wxFileName(path).GetFullName());
    return SrcJoinStrings(names, ", ", wxEmptyString);
}

wxArrayString SrcInputListRow(const SrcInputFileInfoPcm& input, const wxArrayString& targetPaths)
{
    wxArrayString row = CommonColumns(input, targetPaths);
    row.Add(SrcGetEncodingName(input.GetFormat(), false));
    return row;
}

wxArrayString SrcInputListRow(const SrcInputFileInfoDsd& input, const wxArrayString& targetPaths)
{
    wxArrayString row = CommonColumns(input, targetPaths);
    wxArrayString ids;
    for (const std::string& id : input.GetChannelIds())
        ids.Add(BytesText(id));
    row.Add(SrcJoinStrings(ids, ", ", wxEmptyString));
    wxArrayString comments;
    // Numbers start at 0, so the comments "Live" and "Tape" read "[0] Live, [1] Tape". The text is
    // appended after formatting, so a percent sign in it is not taken as a format.
    for (size_t k = 0; k < input.GetComments().size(); ++k)
        comments.Add(SrcFormatC("[%i] ", (int)k) + BytesText(input.GetComments()[k].GetText()));
    row.Add(SrcJoinStrings(comments, ", ", wxEmptyString));
    return row;
}

// The view-mode bits exclude one another, so those in the passed style are cleared before report
// mode is set; virtual mode works only together with report mode.
SrcInputListCtrl::SrcInputListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size,
                 (style & ~(wxLC_ICON | wxLC_SMALL_ICON | wxLC_LIST)) | wxLC_REPORT | wxLC_VIRTUAL)
{
}

void SrcInputListCtrl::ShowRows(const std::vector<wxArrayString>& rows)
{
    // Deleting the items first drops the selection of the old rows. m_rows must be replaced before
    // SetItemCount, because from then on the control asks OnGetItemText for texts by the new
    // indexes.
    DeleteAllItems();
    m_rows = rows;
    SetItemCount((long)m_rows.size());
    Refresh();
}

void SrcInputListCtrl::UpdateRows(const std::vector<wxArrayString>& rows)
{
    if (rows.size() != m_rows.size())
    {
        ShowRows(rows);
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        RefreshItem((long)i);
    }
}

wxString SrcInputListCtrl::OnGetItemText(long item, long column) const
{
    // The control can have more columns than a row has texts; such cells read as empty.
    if (item < 0 || (size_t)item >= m_rows.size() || column < 0 || (size_t)column >= m_rows[(size_t)item].GetCount())
        return wxString();
    return m_rows[(size_t)item][(size_t)column];
}

SrcInputListCtrl* SrcReplaceWithInputList(wxListCtrl* list)
{
    if (!list || !list->GetContainingSizer() || !list->GetParent())
        return nullptr;
    // The new list is a child of the same parent and takes its tab position while the old one
    // still exists. Neither columns nor a validator are copied, so those have to be set on the
    // returned control.
    SrcInputListCtrl* replacement = new SrcInputListCtrl(list->GetParent(), list->GetId(), list->GetPosition(),
                                                         list->GetSize(), list->GetWindowStyleFlag());
    replacement->SetMinSize(list->GetMinSize());
    if (!list->GetToolTipText().empty())
        replacement->SetToolTip(list->GetToolTipText());
    replacement->SetName(list->GetName());
    replacement->MoveAfterInTabOrder(list);
    // Replace searches nested sizers too and leaves the old window alive, so each outcome destroys
    // exactly one of the two controls.
    if (!list->GetContainingSizer()->Replace(list, replacement, true))
    {
        replacement->Destroy();
        return nullptr;
    }
    list->Destroy();
    return replacement;
}

void SrcFillInputList(wxListCtrl& list, const wxArrayString& headings, const std::vector<wxArrayString>& rows)
{
    wxWindowUpdateLocker frozen(&list);
    if (list.GetColumnCount() == 0)
    {
        list.ClearAll();
        for (size_t c = 0; c < headings.GetCount(); ++c)
            list.InsertColumn((long)c, headings[c]);
    }
    else if (!list.IsVirtual())
    {
        list.DeleteAllItems();
    }
    // ShowRows removes the old items itself, which is why the branch above skips a virtual list.
    if (SrcInputListCtrl* shown = dynamic_cast<SrcInputListCtrl*>(&list))
    {
        shown->ShowRows(rows);
        return;
    }
    const int columns = list.GetColumnCount();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const wxArrayString& row = rows[i];
        const long item = list.InsertItem((long)i, row.IsEmpty() ? wxString() : row[0]);
        if (item < 0)
            continue;
        list.SetItemData(item, (long)i);
        // A layout with fewer columns shows fewer texts.
        for (int c = 1; c < columns && c < (int)row.GetCount(); ++c)
            list.SetItem(item, c, row[(size_t)c]);
    }
}

void SrcUpdateInputListTexts(wxListCtrl& list, const std::vector<wxArrayString>& shown,
                             const std::vector<wxArrayString>& rows)
{
    if (SrcInputListCtrl* virtualList = dynamic_cast<SrcInputListCtrl*>(&list))
    {
        virtualList->UpdateRows(rows);
        return;
    }
    std::unique_ptr<wxWindowUpdateLocker> frozen;
    const int columns = list.GetColumnCount();
    for (size_t i = 0; i < rows.size() && i < shown.size(); ++i)
    {
        if (rows[i] == shown[i])
            continue;
        // Freezing waits for the first differing row, so a list whose texts are unchanged is not
        // frozen and thawed for nothing.
        if (!frozen)
            frozen.reset(new wxWindowUpdateLocker(&list));
        for (int c = 0; c < columns && c < (int)rows[i].GetCount(); ++c)
            if (c >= (int)shown[i].GetCount() || rows[i][(size_t)c] != shown[i][(size_t)c])
                list.SetItem((long)i, c, rows[i][(size_t)c]);
    }
}

// The result is the widest measured text plus the padding: a heading of 40 pixels and a widest
// cell of 120 give 120 + 24 = 144. A column that does not exist gives 0.
int SrcInputListFittingWidth(wxListCtrl& list, int column)
{
    if (column < 0 || column >= list.GetColumnCount())
        return 0;
    // Room for the cell's padding and the header's sort marker, as the heading width allows.
    const int padding = 24;
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(column, heading);
    int width = list.GetTextExtent(heading.GetText()).x;
    // Measuring every cell of a long list is slow; the longest texts are the widest but for
    // the odd proportional glyph, so a few of them are measured.
    const size_t measured = 32;
    // A virtual list would make a whole row for every text asked.
    const SrcInputListCtrl* shown = dynamic_cast<const SrcInputListCtrl*>(&list);
    const auto text = [&](long row)
    {
        if (!shown)
            return list.GetItemText(row, column);
        const wxArrayString& cells = shown->GetRows()[(size_t)row];
        return (size_t)column < cells.GetCount() ? cells[(size_t)column] : wxString();
    };
    const long rows = shown ? (long)shown->GetRows().size() : list.GetItemCount();
    std::vector<std::pair<size_t, long>> longest;
    // The kept texts stay sorted by falling length, so back() is the shortest of them. Once 32 are
    // held and that one has 10 characters, a text of 11 replaces it, while one of 10 is passed
    // over without a sort.
    for (long row = 0; row < rows; ++row)
    {
        const size_t length = text(row).length();
        if (longest.size() < measured)
            longest.emplace_back(length, row);
        else if (length > longest.back().first)
            longest.back() = std::make_pair(length, row);
        else
            continue;
        std::sort(longest.begin(), longest.end(), std::greater<std::pair<size_t, long>>());
    }
    for (const auto& entry : longest)
        width = std::max(width, list.GetTextExtent(text(entry.second)).x);
    return width + padding;
}

// The header declares these two instances extern, so a further input type needs a line in both
// places.
template class SrcInputListValidator<SrcInputFileInfoPcm>;
template class SrcInputListValidator<SrcInputFileInfoDsd>;
