#include "shell/thread.hpp"

#include <pthread.h>

#include <cstring>

namespace shell {

// Linux takes 15 bytes and the terminator, and refuses a longer name whole.
void name_this_thread(const char* name) {
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    (void)pthread_setname_np(pthread_self(), kept);
}

} // namespace shell
