// Shows objects in a text as a user sees them: an embedded picture, icon objects, a link, and
// with "inplace" the picture active in place. ../shared/tools/shot.sh OUT.png 3 objects_harness
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "fixtures.h"
#include "framework/mdiframe.h"
#include "objects/pictureedit.h"
#include "res/resource.h"

using namespace objects;

// Builds the main frame with one text window, inserts a drawn picture, two new objects and a
// linked file through the document's ObjectTable, and runs the event loop until the application
// quits. A frame that does not load ends the program with 1.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto* frame = new fw::MainFrame;
    if (!frame->loadFrame(IDR_MAINFRAME)) return 1;
    auto* editor = new QTextEdit;
    ObjectTable* table = ObjectTable::of(editor->document());
    QTextCursor c(editor->document());
    c.insertText("An embedded picture: ");
    QImage picture(160, 100, QImage::Format_ARGB32);
    picture.fill(QColor(70, 130, 180));
    // Integer division scales x to the height, so the line ends at x 159 in row 99, the last one.
    for (int x = 0; x < 160; ++x) picture.setPixel(x, x * 100 / 160, qRgb(255, 200, 0));
    const int pictureId = table->insert(c, pictureObject(picture, "sky.png"));
    c.insertText("\nA text note and a qn document shown as icons: ");
    table->insert(c, newObject(NewKind::Note));
    c.insertText(" ");
    table->insert(c, newObject(NewKind::QnDocument));
    // The folder is deleted with this variable, so it has to live until exec returns or the link
    // would lose its file.
    QTemporaryDir dir;
    const QString linked = fixtures::writeFile(dir, "figures.csv", "a,b\n1,2\n");
    c.insertText("\nA linked file: ");
    table->insert(c, *objectFromFile(linked, true, objects::Display::Icon));
    c.insertText(" and text after it.");
    QMdiSubWindow* sub = frame->mdiArea()->addSubWindow(editor);
    sub->setWindowTitle("Document1");
    sub->resize(640, 420);
    frame->resize(800, 560);
    frame->show();
    sub->show();
    // The session starts from the event loop, 200 ms after exec begins handling events, when the
    // windows have been shown.
    if (app.arguments().contains("inplace"))
        QTimer::singleShot(200,
                           [=] { PictureEditSession::start(*table, pictureId, editor, frame); });
    return app.exec();
}
