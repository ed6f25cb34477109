/*
 * Passes the application's content to the host and returns its result.
 */
#include "app/core/StartApp.h"
#include "host/HostApp.h"

int main(int argc, char** argv)
{
    return brivo::host::app_main(argc, argv, brivo::app::applicationContent());
}
