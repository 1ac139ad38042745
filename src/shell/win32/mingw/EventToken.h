// The SDK's header asks for this name; MinGW spells it in lower case.
#include <eventtoken.h>
