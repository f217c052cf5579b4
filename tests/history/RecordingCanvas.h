#pragma once
// A canvas that records what the graph draws, for checking the geometry without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SrcModHistoryCanvas.h"

namespace histtest
{
struct Op
{
    enum Kind
    {
        LINE,
        LINES,
        RECT,
        TEXT,
        CLEAR
    } kind;
    int pen;                     // LINE, LINES, RECT
    std::vector<wxPoint> points; // LINE: both ends; LINES: all; TEXT: its top left
    wxRect rect;                 // RECT
    std::string text;            // TEXT
    wxColour colour;             // TEXT
    bool clipped;
    wxRect clip; // the clip when the op was drawn
};

// Text is textWidth pixels a character wide and textHeight high.
class RecordingCanvas : public SrcModHistoryCanvas
{
public:
    explicit RecordingCanvas(int textHeight = 13, int charWidth = 6) : th(textHeight), cw(charWidth) {}

    void GetTextExtent(const wxString& text, int* width, int* height) override
    {
        *width = cw * static_cast<int>(text.length());
        *height = th;
    }
    void SetClip(const wxRect& r) override
    {
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        clipped = true;
        clip = r;
    }
    void ResetClip() override { clipped = false; }
    void Clear() override { Add({Op::CLEAR, -1, {}, {}, "", {}, clipped, clip}); }
    void DrawLine(Pen pen, int x1, int y1, int x2, int y2) override
    {
        Add({Op::LINE, pen, {wxPoint(x1, y1), wxPoint(x2, y2)}, {}, "", {}, clipped, clip});
    }
    void DrawLines(Pen pen, const std::vector<wxPoint>& points) override
    {
        Add({Op::LINES, pen, points, {}, "", {}, clipped, clip});
    }
    void DrawRectangle(Pen pen, Brush, const wxRect& r) override
    {
        EXPECT_GE(r.width, 0);
        EXPECT_GE(r.height, 0);
        Add({Op::RECT, pen, {}, r, "", {}, clipped, clip});
    }
    void DrawText(const wxString& text, int x, int y, const wxColour& colour, bool) override
    {
        Add({Op::TEXT, -1, {wxPoint(x, y)}, {}, text.ToStdString(), colour, clipped, clip});
    }

    std::vector<Op> Of(Op::Kind kind, int pen = -1) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.kind == kind && (pen < 0 || op.pen == pen))
                out.push_back(op);
        return out;
    }
    // The texts drawn, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Op& op : Of(Op::TEXT))
            out.push_back(op.text);
        return out;
    }
    const Op* Text(const std::string& text) const
    {
        for (const Op& op : ops)
            if (op.kind == Op::TEXT && op.text == text)
                return &op;
        return nullptr;
    }

    // Where the text was drawn; (-1, -1) when it was not.
    wxPoint TextAt(const std::string& text) const
    {
        const Op* op = Text(text);
        return op ? op->points[0] : wxPoint(-1, -1);
    }

    std::vector<Op> ops;

private:
    void Add(const Op& op) { ops.push_back(op); }
    int th, cw;
    bool clipped = false;
    wxRect clip;
};
} // namespace histtest
