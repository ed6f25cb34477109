#include "app/core/FontStore.h"
#include "app/core/StartApp.h"
#include "app/ui/screen/Screen.h"
#include "host/HostApp.h"

int main(int argc, char** argv)
{
    // The faces decode while Qt and the window start.
    brivo::app::FontStore::prefetchBuiltinFonts();
    return brivo::host::app_main(argc, argv, brivo::app::applicationContent(&brivo::ui::screenStartOptions));
}
