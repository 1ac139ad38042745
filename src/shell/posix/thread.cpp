#include "shell/thread.hpp"

#include <pthread.h>

#include <cstring>

namespace shell {
namespace {

void* run_task(void* data) {
    // The task is noexcept by contract of the caller; an escaping exception
    // would terminate, which is the right outcome for a broken start-up.
    (*static_cast<std::function<void()>*>(data))();
    return nullptr;
}

Error thread_error(int code) { return Error{ErrorKind::thread, std::strerror(code)}; }

} // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_size, std::function<void()> task) {
    pthread_attr_t attributes;
    if (int rc = pthread_attr_init(&attributes); rc != 0) return thread_error(rc);
    struct AttributesGuard {
        pthread_attr_t* attributes;
        ~AttributesGuard() { pthread_attr_destroy(attributes); }
    } guard{&attributes};
    if (int rc = pthread_attr_setstacksize(&attributes, stack_size); rc != 0) return thread_error(rc);

    pthread_t thread;
    if (int rc = pthread_create(&thread, &attributes, run_task, &task); rc != 0) return thread_error(rc);
    if (int rc = pthread_join(thread, nullptr); rc != 0) return thread_error(rc);
    return {};
}

} // namespace shell
