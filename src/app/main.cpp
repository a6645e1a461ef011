#include "app/startup.h"
#include "platform/system/application.h"

int main(int argc, char **argv)
{
    RestrictTextShapers();
    TZelvarApplication app(argc, argv);
    return RunZelvar();
}
