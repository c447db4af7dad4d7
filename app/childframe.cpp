/*
 * Makes the frame window of one document: create first asks PreCreateWindow, which here accepts by
 * returning true, and then hands resource, view class, document and main frame to the base class.
 */
#include "app/childframe.h"

#include "framework/barstyles.h"
#include "framework/view.h"

FW_IMPLEMENT_DYNCREATE(CChildFrame, fw::ChildFrame)

// clang-format off
FW_BEGIN_COMMAND_MAP(CChildFrame, fw::ChildFrame)
FW_END_COMMAND_MAP()
// clang-format on

CChildFrame::CChildFrame() = default;

bool CChildFrame::PreCreateWindow(std::uint32_t&) { return true; }

bool CChildFrame::create(int resourceId, const fw::RuntimeClass& viewClass, fw::Document* doc,
                         fw::MainFrame* mainFrame)
{
    std::uint32_t style = fw::WS_CHILD | fw::WS_VISIBLE | fw::WS_OVERLAPPEDWINDOW;
    if (!PreCreateWindow(style)) return false;
    return fw::ChildFrame::create(resourceId, viewClass, doc, mainFrame);
}
