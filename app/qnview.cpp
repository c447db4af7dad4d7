#include "app/qnview.h"

#include "app/qndoc.h"
#include "richdoc/richedititem.h"
#include "res/resource.h"

FW_IMPLEMENT_DYNCREATE(CQnView, richdoc::RichEditView)

// clang-format off
FW_BEGIN_COMMAND_MAP(CQnView, richdoc::RichEditView)
    fw::onCommand<&fw::View::onFilePrint>(ID_FILE_PRINT),
    fw::onCommand<&fw::View::onFilePrint>(ID_FILE_PRINT_DIRECT),
    fw::onCommand<&fw::View::onFilePrintPreview>(ID_FILE_PRINT_PREVIEW),
FW_END_COMMAND_MAP()
// clang-format on

namespace {
constexpr int kHalfInch = 720;  // twips
}

CQnView::CQnView() = default;

CQnDoc* CQnView::GetDocument() const { return qobject_cast<CQnDoc*>(document()); }

void CQnView::OnInitialUpdate()
{
    richdoc::RichEditView::onInitialUpdate();
    setPrintMargins(print::TwipsMargins(kHalfInch, kHalfInch, kHalfInch, kHalfInch));
}

bool CQnView::OnPreparePrinting(fw::PrintInfo& info)
{
    // The standard print dialog, or none for a direct print.
    return doPreparePrinting(info);
}

void CQnView::OnDestroy()
{
    richdoc::RichEditView::onDestroy();
    // An object active in place in this window goes inactive with it; one active in another
    // window of the same document stays as it is.
    richdoc::RichEditDocument* doc = richEditDocument();
    richdoc::RichEditItem* item = doc ? doc->inPlaceActiveItem(this) : nullptr;
    if (item && item->activeView() == this) item->deactivate();
}
