/*
 * Turns input file records into rows of text and puts them into a report list. CommonColumns makes
 * the first six cells and each InputListRow appends those of its file type; cells are matched to
 * headings by position alone, so both must keep the same order. FillInputList rebuilds the items,
 * while UpdateInputListTexts rewrites just the cells that differ.
 */
#include "SrcInputListValidator.h"

#include "QDspLogMessage.h"

#include "SrcFormatText.h"

#include <memory>

#include <wx/wupdlock.h>

namespace
{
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
    row.Add(FormatRate(input.GetSampleRate()));
    row.Add(FormatDuration(input.GetLength(), input.GetSampleRate()));
    row.Add(SrcFormatC("%i", input.GetChannels()));
    row.Add(input.GetFile().GetPath(wxPATH_GET_VOLUME));
    row.Add(JoinTargetNames(targetPaths));
    return row;
}

// DSDIFF texts are bytes: UTF-8 when they are, else taken as Latin-1.
// Text from a file as a list shows it: a line feed or other control byte would break the row,
// so control bytes are shown as "\xNN"; a text that is no UTF-8 is taken as Latin-1.
wxString BytesText(const std::string& bytes)
{
    // FromUTF8 gives an empty string for invalid bytes, so an empty result counts as a failure
    // only when there were bytes to convert. The single byte 0xE9, for example, is no valid UTF-8
    // and becomes the Latin-1 letter with that code.
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!text.empty() || bytes.empty())
        return wxString::FromUTF8(QDspEscapeText(bytes));
    wxString latin;
    for (const wxUniChar c : wxString::From8BitData(bytes.data(), bytes.size()))
    {
        const unsigned v = c.GetValue();
        if (v < 0x20 || (v >= 0x7F && v <= 0x9F))
            latin += wxString::Format("\\x%02x", v);
        else
            latin += c;
    }
    return latin;
}
} // namespace

template <> wxArrayString InputListHeadings<SrcInputFileInfoPcm>()
{
    wxArrayString headings = CommonHeadings();
    headings.Add("Format");
    return headings;
}

template <> wxArrayString InputListHeadings<SrcInputFileInfoDsd>()
{
    wxArrayString headings = CommonHeadings();
    headings.Add("Ch Descr");
    headings.Add("Comments");
    return headings;
}

wxString JoinTargetNames(const wxArrayString& targetPaths)
{
    wxArrayString names;
    // An empty path still adds a name, so the position of each target in the joined text is kept.
    for (const wxString& path : targetPaths)
        names.Add(path.empty() ? wxString() : wxFileName(path).GetFullName());
    return JoinStrings(names, ", ", wxEmptyString);
}

wxArrayString InputListRow(const SrcInputFileInfoPcm& input, const wxArrayString& targetPaths)
{
    wxArrayString row = CommonColumns(input, targetPaths);
    row.Add(GetEncodingName(input.GetFormat(), false));
    return row;
}

wxArrayString InputListRow(const SrcInputFileInfoDsd& input, const wxArrayString& targetPaths)
{
    wxArrayString row = CommonColumns(input, targetPaths);
    wxArrayString ids;
    for (const std::string& id : input.GetChannelIds())
        ids.Add(BytesText(id));
    row.Add(JoinStrings(ids, ", ", wxEmptyString));
    wxArrayString comments;
    for (size_t k = 0; k < input.GetComments().size(); ++k)
        comments.Add(SrcFormatC("[%i] ", (int)k) + BytesText(input.GetComments()[k].GetText()));
    row.Add(JoinStrings(comments, ", ", wxEmptyString));
    return row;
}

void FillInputList(wxListCtrl& list, const wxArrayString& headings, const std::vector<wxArrayString>& rows)
{
    wxWindowUpdateLocker frozen(&list);
    if (list.GetColumnCount() == 0)
    {
        list.ClearAll();
        for (size_t c = 0; c < headings.GetCount(); ++c)
            list.InsertColumn((long)c, headings[c]);
    }
    else
    {
        list.DeleteAllItems();
    }
    // Taken from the list and not from the headings, since a list that already had columns may
    // have another number of them.
    const int columns = list.GetColumnCount();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const wxArrayString& row = rows[i];
        const long item = list.InsertItem((long)i, row.IsEmpty() ? wxString() : row[0]);
        if (item < 0)
            continue;
        // The item data is the index in rows, so a row can still be traced to its input if the
        // list is sorted later.
        list.SetItemData(item, (long)i);
        // A layout with fewer columns shows fewer texts.
        for (int c = 1; c < columns && c < (int)row.GetCount(); ++c)
            list.SetItem(item, c, row[(size_t)c]);
    }
}

// Compares the new rows with those shown before and writes the cells that differ, which keeps
// selection and scrolling. List item i must still be row i: nothing is inserted or removed here,
// and rows beyond the shorter vector are left alone.
void UpdateInputListTexts(wxListCtrl& list, const std::vector<wxArrayString>& shown,
                          const std::vector<wxArrayString>& rows)
{
    // Created at the first difference, so an update that changes nothing does not freeze and
    // redraw the list.
    std::unique_ptr<wxWindowUpdateLocker> frozen;
    const int columns = list.GetColumnCount();
    for (size_t i = 0; i < rows.size() && i < shown.size(); ++i)
    {
        if (rows[i] == shown[i])
            continue;
        if (!frozen)
            frozen.reset(new wxWindowUpdateLocker(&list));
        for (int c = 0; c < columns && c < (int)rows[i].GetCount(); ++c)
            if (c >= (int)shown[i].GetCount() || rows[i][(size_t)c] != shown[i][(size_t)c])
                list.SetItem((long)i, c, rows[i][(size_t)c]);
    }
}

// Returns the pixel width that fits the heading and the longest cells, or 0 for a column that does
// not exist. If the widest measured text takes 100 pixels, the result is 124.
int InputListFittingWidth(wxListCtrl& list, int column)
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
    std::vector<std::pair<size_t, long>> longest;
    for (long row = 0; row < list.GetItemCount(); ++row)
    {
        const size_t length = list.GetItemText(row, column).length();
        if (longest.size() < measured)
            longest.emplace_back(length, row);
        else if (length > longest.back().first)
            longest.back() = std::make_pair(length, row);
        else
            continue;
        // Sorted longest first, so back() is the shortest text kept. Once 32 are held with a
        // shortest length of 10, a text of 11 replaces that one and another of 10 is skipped.
        std::sort(longest.begin(), longest.end(), std::greater<std::pair<size_t, long>>());
    }
    for (const auto& text : longest)
        width = std::max(width, list.GetTextExtent(list.GetItemText(text.second, column)).x);
    return width + padding;
}

template class SrcInputListValidator<SrcInputFileInfoPcm>;
template class SrcInputListValidator<SrcInputFileInfoDsd>;
