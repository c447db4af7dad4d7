// qn, the rich-text editor with Compress and Uncompress.
#include "app/cqnapp.h"
#include "app/qncntritem.h"
#include "framework/runtimeclass.h"

// Static initialisation, in this order: the item class enters the class registry, then the one
// application object is made. (The item's own file registers it too; the registry keeps one
// entry, and this one makes the order certain.)
static const fw::ClassRegistration itemRegistration{CQnCntrItem::classInfo()};
CQnApp theApp;

int main(int argc, char** argv) { return fw::runApplication(argc, argv); }
