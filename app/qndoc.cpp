#include "app/qndoc.h"

#include <limits>

#include <QApplication>

#include "filters/filtertext.h"
#include "app/qncntritem.h"
#include "framework/application.h"
#include "framework/messagebox.h"
#include "richdoc/richeditview.h"
#include "richedit/longtext.h"

FW_IMPLEMENT_DYNCREATE(CQnDoc, richdoc::RichEditDocument)

// clang-format off
FW_BEGIN_COMMAND_MAP(CQnDoc, richdoc::RichEditDocument)
    fw::onCommand<&CQnDoc::OnCompress>(IDC_COMPRESS),
    fw::onCommand<&CQnDoc::OnUncompress>(IDC_UNCOMPRESS),
    fw::onUpdate<&richdoc::RichEditDocument::onUpdateEditLinksMenu>(ID_OLE_EDIT_LINKS),
    fw::onCommand<&richdoc::RichEditDocument::onEditLinks>(ID_OLE_EDIT_LINKS),
    fw::onUpdateRange<&richdoc::RichEditDocument::onUpdateObjectVerbMenu>(ID_OLE_VERB_FIRST,
                                                                    ID_OLE_VERB_LAST),
FW_END_COMMAND_MAP()
// clang-format on

namespace {
// The wait cursor for as long as the object lives.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Between the steps of a command on a long text (reading, filtering and putting back 50 MB take
// a few tenths of a second each): the window paints and runs its timers, and what the user does
// waits for the command to end.
void letTheWindowRespond(qsizetype bytes)
{
    if (bytes > richedit::longtext::kLongDocument)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

CQnDoc::CQnDoc() = default;

bool CQnDoc::OnNewDocument() { return richdoc::RichEditDocument::onNewDocument(); }

void CQnDoc::Serialize(fw::Archive& ar) { richdoc::RichEditDocument::serialize(ar); }

richdoc::RichEditItem* CQnDoc::CreateClientItem(const rtf::ObjectInfo* description) const
{
    return new CQnCntrItem(description, const_cast<CQnDoc*>(this));
}

void CQnDoc::OnCompress() { FilterWholeText(0); }

void CQnDoc::OnUncompress() { FilterWholeText(1); }

void CQnDoc::FilterWholeText(int direction)
{
    richdoc::RichEditView* pView = GetView();
    if (!pView) {
        fw::messageBox(QStringLiteral("pView==NULL"));
        return;
    }
    // The window paints part-way through a long text: nothing may close meanwhile.
    const fw::Application::BusyScope running;
    pView->selectAll();
    const QByteArray szContent = pView->selectedTextUtf8();
    if (szContent.isEmpty()) {
        fw::messageBox(QStringLiteral("szContent.IsEmpty()"));
        return;
    }
    letTheWindowRespond(szContent.size());
    qnbuffer result;
    int ran = 0;
    {
        const BusyCursor busy;
        if (szContent.size() <= std::numeric_limits<std::int32_t>::max())
            ran = FilterText(szContent.constData(), std::int32_t(szContent.size()), direction,
                             result);
    }
    // FilterText gives 0 when the buffer over the text cannot be made, and also when the
    // result would not fit in a buffer: then nothing is replaced, rather than a truncated text.
    if (!ran) {
        fw::messageBox(QStringLiteral("Could not create temp qnbuffer to process the data"));
        return;
    }
    // The replacement is one step of the text's undo history, unlike the control's plain
    // replace, so that one click can be taken back whole.
    const BusyCursor busy;
    letTheWindowRespond(result.GetLength());
    pView->replaceSelectionUtf8(QByteArrayView(result.GetData(), result.GetLength()));
}
