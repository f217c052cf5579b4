// The window library's only exported function: libkorvane.so hands a window start over to it.
#include "SrcArguments.h"
#include "SrcMemoryReserve.h"
#include "SrcWindowStart.h"

__attribute__((visibility("default"))) int main(int argc, char** argv)
{
    SrcArguments args(argc, argv);
    // Before the first thread, so that every allocation of the program finds it.
    SrcArmMemoryReserve();
    return SrcRunWindowStart(args.Argc(), args.Argv());
}
